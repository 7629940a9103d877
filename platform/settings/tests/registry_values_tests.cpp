/*
 * Exercises Registry against real files: round trips of texts and numbers, name comparison,
 * listing, deletion, hand-made edits and file permissions. Most checks write through one Registry
 * object and read back through it, while the permission checks also stat the file itself. Keys
 * below the services path share one file and differ by group, whereas a three-part key has a file
 * of its own, and the deletion test covers both layouts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "settings/registry.h"

namespace qxs::settings {
namespace {

// The mask drops the file type bits and keeps the permissions. A failed stat gives 0, which
// matches none of the modes expected below.
mode_t fileMode(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

const QString kServices = QStringLiteral("SYSTEM\\CurrentControlSet\\Services");

TEST(SettingsValues, TextsAndWholeNumbersRoundTrip) {
    Registry machine(Hive::Machine);
    const QString key = "Software\\Qorv\\RoundTrip";
    // The texts hold what an INI reader could trim, split or take for syntax: outer blanks,
    // separators, quotes, backslashes and a comment sign, besides non-ASCII letters.
    const QString texts[] = {"",    "127.0.0.1",  " lead and trail ", "a,b;c=d", "Serviço de Integração",
                             "@at", "\"quoted\"", "C:\\Temp\\",       "line#1"};
    int i = 0;
    for (const QString &text : texts) machine.writeString(key, "T" + QString::number(i++), text);
    i = 0;
    for (const QString &text : texts) EXPECT_EQ(machine.readString(key, "T" + QString::number(i++)), text);

    // The smallest value is written as a subtraction because 2147483648 does not fit an int; the
    // wider type would give the braced list mixed types, which does not compile.
    for (const qint32 value : {0, 2, -1, 2147483647, -2147483647 - 1}) {
        machine.writeInteger(key, "Start", value);
        EXPECT_EQ(machine.readInteger(key, "Start"), value);
    }
    // The default stands in for a missing value only. A value that is present but unusable must
    // throw, as the next checks show.
    EXPECT_EQ(machine.readInteger(key, "Missing", 233), 233);
    EXPECT_EQ(machine.readString(key, "Missing", "99999"), "99999");
    EXPECT_FALSE(machine.readString("Software\\Qorv\\NoSuchKey", "Servidor").has_value());

    machine.writeString(key, "NotANumber", "12abc");
    EXPECT_THROW(machine.readInteger(key, "NotANumber"), SettingsError);
    // 4294967296 is 2^32, which cut to 32 bits becomes 0, the very default passed here. Only an
    // exception tells the overflow apart from a missing value.
    machine.writeString(key, "TooBig", "4294967296");
    EXPECT_THROW(machine.readInteger(key, "TooBig", 0), SettingsError);
}

TEST(SettingsValues, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    Registry machine(Hive::Machine);
    machine.writeString("Software\\Qorv\\QxS\\Sub", "Utiliza_Recover", "N");
    // Key and name differ from the first write only in case, so this replaces the value, and the
    // listings below still show the first spelling.
    machine.writeString("SOFTWARE\\qorv\\qxs\\SUB", "UTILIZA_RECOVER", "S");
    EXPECT_EQ(machine.readString("software\\Qorv\\QXS\\sub", "utiliza_recover"), "S");
    EXPECT_EQ(machine.valueNames("Software\\Qorv\\QxS\\Sub"), QStringList{"Utiliza_Recover"});
    EXPECT_EQ(machine.subkeys("Software\\Qorv\\QxS"), QStringList{"Sub"});
    EXPECT_TRUE(machine.keyExists("SOFTWARE\\QORV\\QXS\\SUB"));
    EXPECT_FALSE(machine.keyExists("Software\\Qorv\\QxS\\Other"));
}

// The names are created out of order, so the listing cannot pass by keeping the order of creation.
// A plain byte compare would fail as well, since it puts "USrvQxS" before "apache2".
TEST(SettingsValues, SubkeysAreListedInNameOrder) {
    Registry machine(Hive::Machine);
    const QString parent = kServices + "\\OrderTest";
    for (const char *name : {"b", "_x", "Zeta", "A", "c", "apache2", "USrvQxS", "UEscutor"})
        machine.writeString(parent + "\\" + name, "DisplayName", name);
    // Upper-cased compare: "_" (0x5F) comes after the letters, as the registry lists it.
    EXPECT_EQ(machine.subkeys(parent),
              (QStringList{"A", "apache2", "b", "c", "UEscutor", "USrvQxS", "Zeta", "_x"}));

    // These subkeys come from files and folders instead of groups, so they are listed in lower
    // case. Qorv has values of its own here, which must not hide the keys in its folder.
    machine.writeString("Software\\Qorv\\Zz", "V", "1");
    machine.writeString("Software\\Qorv\\Aa\\Deep", "V", "1");
    machine.writeString("Software\\Qorv", "V", "1");
    const QStringList underQorv = machine.subkeys("Software\\Qorv");
    EXPECT_LT(underQorv.indexOf("aa"), underQorv.indexOf("zz"));
    EXPECT_TRUE(machine.subkeys("").contains("software"));
}

TEST(SettingsValues, DeletesValuesAndKeysWithTheirSubkeys) {
    Registry machine(Hive::Machine);
    const QString service = kServices + "\\DeleteMe";
    machine.writeString(service, "ImagePath", "/opt/qorv/Envidor");
    machine.writeString(service, "Description", "x");
    machine.writeString(service + "\\Parameters", "Level", "1");
    // This sibling lies in the same file as the deleted service, so it shows that deleteKey
    // removes one group with its subgroups and not the whole file.
    machine.writeString(kServices + "\\KeepMe", "ImagePath", "/opt/qorv/Escutor");

    EXPECT_TRUE(machine.deleteValue(service, "description"));
    EXPECT_FALSE(machine.deleteValue(service, "Description"));
    EXPECT_EQ(machine.valueNames(service), QStringList{"ImagePath"});

    EXPECT_TRUE(machine.deleteKey("system\\currentcontrolset\\services\\deleteme"));
    EXPECT_FALSE(machine.keyExists(service));
    EXPECT_FALSE(machine.keyExists(service + "\\Parameters"));
    EXPECT_FALSE(machine.deleteKey(service));
    EXPECT_EQ(machine.readString(kServices + "\\KeepMe", "ImagePath"), "/opt/qorv/Escutor");

    // A three-part key owns its file, so deleting it must remove the file, and with it the group
    // that holds Child.
    machine.writeString("Software\\Qorv\\Gone", "A", "1");
    machine.writeString("Software\\Qorv\\Gone\\Child", "B", "2");
    EXPECT_TRUE(machine.deleteKey("Software\\Qorv\\Gone"));
    EXPECT_FALSE(QFileInfo::exists(machine.filePath("Software\\Qorv\\Gone")));
    EXPECT_FALSE(machine.keyExists("Software\\Qorv\\Gone\\Child"));
}

TEST(SettingsValues, ReadsAFileEditedByHand) {
    Registry machine(Hive::Machine);
    const QString key = "Software\\Qorv\\HandEdited";
    const QString file = machine.filePath(key);
    machine.writeString(key, "Seed", "1");  // creates the folder
    QFile edited(file);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Values under [General] belong to the key itself and [Sub] is its subkey. Blanks around the
    // equals sign are dropped, and 01234 read as text keeps its leading zero.
    edited.write("[General]\nServidor=192.168.0.10\nPorta = 233\nNumero_DN=01234\n\n[Sub]\nA=1\n");
    edited.close();
    EXPECT_EQ(machine.readString(key, "Servidor"), "192.168.0.10");
    // Closing the file first matters, because QFile buffers writes and the reads open the file
    // separately.
    EXPECT_EQ(machine.readInteger(key, "Porta"), 233);
    EXPECT_EQ(machine.readString(key, "Numero_DN"), "01234");
    EXPECT_EQ(machine.readString(key + "\\Sub", "A"), "1");
}

TEST(SettingsValues, SecretFilesAreReadableByTheOwnerOnly) {
    Registry user(Hive::User);
    const QString key = "Software\\Qorv\\DMS\\QxSZKMonitor";
    // Without an access argument the secret's file gets 0600: read and write for the owner,
    // nothing for others.
    user.writeSecret(key, "Senha", "segredo");
    EXPECT_EQ(fileMode(user.filePath(key)), 0600u);
    user.writeString(key, "Host", "smtp.local");  // a later write replaces the file and keeps the mode
    EXPECT_EQ(fileMode(user.filePath(key)), 0600u);
    EXPECT_EQ(user.readString(key, "Senha"), "segredo");

    Registry machine(Hive::Machine);
    const QString shared = "Software\\Qorv\\Shared";
    machine.writeString(shared, "Usuario", "dsuser");  // an existing readable file is restricted too
    // 0640 adds reading for the group. The later writeSecret names the same access, so the mode
    // must stay, and so must the value that was there before.
    machine.protect(shared, FileAccess::OwnerAndGroup);
    EXPECT_EQ(fileMode(machine.filePath(shared)), 0640u);
    machine.writeSecret(shared, "Senha", "x", FileAccess::OwnerAndGroup);
    EXPECT_EQ(fileMode(machine.filePath(shared)), 0640u);
    EXPECT_EQ(machine.readString(shared, "Usuario"), "dsuser");
}

}  // namespace
}  // namespace qxs::settings

namespace qxs::settings {
namespace {

// Another user's secret is an error for this user, not a missing value that would fall back to a default.
TEST(SettingsValues, AnotherUsersSecretCannotBeReadSilently) {
    Registry machine(Hive::Machine);
    const QString key = "Software\\Qorv\\Secrets";
    machine.writeSecret(key, "Senha", "segredo");
    // Root is not held back by permission bits, so removing them proves something only for an
    // ordinary user. Mode 0200 takes away the owner's right to read.
    if (::getuid() != 0) {
        // Nobody else's file is at hand without root: make this user's own file unreadable instead.
        ASSERT_EQ(::chmod(QFile::encodeName(machine.filePath(key)).constData(), 0200), 0);
        EXPECT_THROW(machine.readString(key, "Senha"), SettingsError);
        EXPECT_THROW(machine.valueNames(key), SettingsError);
        return;
    }
    // As root, read as the unprivileged user "nobody" in a child process; its folders must be traversable.
    for (QString folder = QFileInfo(machine.filePath(key)).absolutePath(); folder != "/" && folder != "/tmp";
         folder = QFileInfo(folder).absolutePath())
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The switch to another user cannot be undone, so it happens in a child and the test process
    // stays root. The child leaves through _exit, which skips the exit handlers and buffered
    // output copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group must change first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        try {
            Registry(Hive::Machine).readString(key, "Senha");
            ::_exit(1);  // read without an error
        } catch (const SettingsError &) {
            ::_exit(0);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read without an error, 3: could not become nobody";
}

}  // namespace
}  // namespace qxs::settings
