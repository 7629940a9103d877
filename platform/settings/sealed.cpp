/*
 * Encrypts and authenticates byte arrays with AES-256-GCM and keeps the user's key for this in a
 * file of the user hive. A sealed value is one array of nonce, ciphertext and tag, so unseal can
 * cut it apart by fixed sizes. The associated bytes are authenticated but not stored, so both
 * calls must get the same ones. userSealKey reads the key file or, when asked, creates it under a
 * lock, so that processes starting together end up with one key.
 */
#include "settings/sealed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <memory>

#include "settings/registry.h"

namespace qxs::settings {

namespace {

constexpr int kLockWaitMs = 15000;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Context newContext() {
    Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw SettingsError("no cipher context");
    return ctx;
}

const unsigned char *bytes(const QByteArray &data) {
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// OpenSSL gets the key as a bare pointer and reads 32 bytes for AES-256, so a shorter array would
// be read past its end.
void checkKey(const QByteArray &key) {
    if (key.size() != kSealKeySize) throw SettingsError("a sealing key has 32 bytes");
}

QByteArray readKeyFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SettingsError("cannot read the key file " + path.toStdString());
    const QByteArray key = file.readAll();
    if (key.size() != kSealKeySize) throw SettingsError("the key file holds no key: " + path.toStdString());
    return key;
}

// Written under a temporary name with mode 0600 from its creation, then renamed into place.
void writeKeyFile(const QString &path, const QByteArray &key) {
    // A leftover of an interrupted run is unlinked first, since O_EXCL refuses an existing file.
    // The fsync comes before the rename so that the final name is not given to unflushed bytes; a
    // short write counts as a failure.
    const QByteArray temporary = QFile::encodeName(path + QLatin1String(".new"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw SettingsError("cannot create the key file " + path.toStdString());
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        throw SettingsError("cannot write the key file " + path.toStdString());
    }
}

}  // namespace

QByteArray randomBytes(int size) {
    QByteArray data(size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(data.data()), size) != 1)
        throw SettingsError("no random bytes");
    return data;
}

QByteArray seal(const QByteArray &key, const QByteArray &plain, const QByteArray &associated) {
    checkKey(key);
    // Each call draws a new nonce, because GCM loses its protection when a nonce repeats under the
    // same key.
    const QByteArray nonce = randomBytes(kSealNonceSize);
    QByteArray cipher(plain.size() + kSealTagSize, '\0');
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    Context ctx = newContext();
    int n = 0, total = 0;
    // The cipher is chosen first without a key, because the nonce length must be set before the
    // nonce is passed. The update with a null output only feeds in the associated bytes.
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes(associated), int(associated.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out, &n, bytes(plain), int(plain.size())) == 1;
    total = n;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), out + total, &n) == 1;
    total += n;
    // The tag exists only after the final call. GCM pads nothing, so 5 plain bytes give 5 cipher
    // bytes and the tag starts at offset 5.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kSealTagSize, out + total) == 1;
    if (!ok || total != plain.size()) throw SettingsError("sealing failed");
    return nonce + cipher;
}

std::optional<QByteArray> unseal(const QByteArray &key, const QByteArray &sealed, const QByteArray &associated) {
    // Unlike seal, a wrong key size is no exception here. The length check also keeps the
    // ciphertext length below from going negative.
    if (key.size() != kSealKeySize || sealed.size() < kSealNonceSize + kSealTagSize) return std::nullopt;
    const QByteArray nonce = sealed.left(kSealNonceSize);
    const QByteArray cipher = sealed.mid(kSealNonceSize, sealed.size() - kSealNonceSize - kSealTagSize);
    QByteArray tag = sealed.right(kSealTagSize);
    // The spare byte keeps the buffer non-empty for an empty ciphertext; truncate drops it.
    QByteArray plain(cipher.size() + 1, '\0');
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    Context ctx = newContext();
    int n = 0, total = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes(associated), int(associated.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out, &n, bytes(cipher), int(cipher.size())) == 1;
    total = n;
    // The final call checks the tag, so it must be set before. Until then the decrypted bytes are
    // unverified, and on a mismatch they are discarded.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kSealTagSize, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), out + total, &n) == 1;
    total += n;
    if (!ok) return std::nullopt;
    plain.truncate(total);
    return plain;
}

QString userSealKeyPath() {
    return QDir(hiveFolder(Hive::User)).filePath(QString::fromLatin1(kUserSealKeyFile));
}

QByteArray userSealKey(bool create) {
    const QString path = userSealKeyPath();
    if (QFile::exists(path)) return readKeyFile(path);
    if (!create) return {};
    if (!QDir().mkpath(hiveFolder(Hive::User)))
        throw SettingsError("cannot create the folder of " + path.toStdString());
    QLockFile lock(path + QLatin1String(".lock"));
    if (!lock.tryLock(kLockWaitMs)) throw SettingsError("cannot lock " + path.toStdString());
    // Another process may have created the key while this one waited for the lock; overwriting it
    // would make everything sealed with that key unreadable.
    if (!QFile::exists(path)) writeKeyFile(path, randomBytes(kSealKeySize));
    return readKeyFile(path);
}

}  // namespace qxs::settings
