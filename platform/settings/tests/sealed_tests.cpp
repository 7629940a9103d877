/*
 * Checks that a sealed value opens again only under unchanged conditions, and that the user's
 * sealing key is created once and then kept. The first test passes its random keys directly to
 * seal and unseal. The second works on the key file at userSealKeyPath(), so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <functional>

#include "settings/registry.h"
#include "settings/sealed.h"

namespace qxs::settings {
namespace {

TEST(SealedValues, OpenOnlyWithTheSameKeyAndPlace) {
    const QByteArray key = randomBytes(kSealKeySize);
    const QByteArray place = "Software\\Qorv\\Place\\Senha";
    for (const QByteArray plain : {QByteArray(), QByteArray("s"), QByteArray("Senha de Integração ç"),
                                   QByteArray(5000, 'x')}) {
        const QByteArray sealed = seal(key, plain, place);
        EXPECT_EQ(sealed.size(), kSealNonceSize + plain.size() + kSealTagSize);
        // Every array contains the empty one, and a single byte can turn up among random bytes by
        // chance, so only the longer texts are searched for.
        if (plain.size() > 3) {
            EXPECT_FALSE(sealed.contains(plain));
        }
        EXPECT_EQ(unseal(key, sealed, place), plain);
    }

    const QByteArray sealed = seal(key, "segredo", place);
    EXPECT_NE(seal(key, "segredo", place), sealed) << "each sealing takes a new nonce";
    // Refusal by unseal is an empty optional, while seal throws on a key of the wrong length. The
    // "too short" case is one byte less than the sealed form of an empty value.
    const struct {
        const char *what;
        std::function<std::optional<QByteArray>()> open;
    } refused[] = {
        {"another key", [&] { return unseal(randomBytes(kSealKeySize), sealed, place); }},
        {"another place", [&] { return unseal(key, sealed, "Software\\Qorv\\Other\\Senha"); }},
        {"an altered byte",
         [&] {
             QByteArray altered = sealed;
             altered[kSealNonceSize + 2] = char(altered[kSealNonceSize + 2] ^ 1);
             return unseal(key, altered, place);
         }},
        {"a cut tag", [&] { return unseal(key, sealed.left(sealed.size() - 1), place); }},
        {"too short", [&] { return unseal(key, sealed.left(kSealNonceSize + kSealTagSize - 1), place); }},
        {"a short key", [&] { return unseal(key.left(16), sealed, place); }},
    };
    for (const auto &caso : refused) EXPECT_FALSE(caso.open().has_value()) << caso.what;
    EXPECT_THROW(seal(key.left(31), "x", place), SettingsError);
}

TEST(SealedValues, TheUsersKeyIsMadeOnceWithModeOwnerOnly) {
    QFile::remove(userSealKeyPath());
    EXPECT_TRUE(userSealKey(false).isEmpty());
    EXPECT_FALSE(QFile::exists(userSealKeyPath()));

    const QByteArray key = userSealKey(true);
    ASSERT_EQ(key.size(), kSealKeySize);
    // Asking again with true must give the same key, since values sealed with it open with no
    // other.
    EXPECT_EQ(userSealKey(true), key);
    EXPECT_EQ(userSealKey(false), key);
    EXPECT_TRUE(userSealKeyPath().startsWith(hiveFolder(Hive::User)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(userSealKeyPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Five bytes cannot be a key: the call must throw.
    QFile file(userSealKeyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("short");
    file.close();
    EXPECT_THROW(userSealKey(true), SettingsError);
    QFile::remove(userSealKeyPath());
}

}  // namespace
}  // namespace qxs::settings
