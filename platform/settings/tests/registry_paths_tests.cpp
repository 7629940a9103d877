/*
 * Checks where registry-style key paths end up on disk and which paths are refused. The first
 * tests compare locateKey's answers with hiveFolder, the later ones move the hive folders through
 * environment variables. Those variables belong to the whole process, so each change is held by a
 * ScopedEnv and undone at the end of the test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "settings/registry.h"
#include "testsupport/temp_dir.h"

namespace qxs::settings {
namespace {

// Sets an environment variable for the life of the object (unsets it for a null value), then restores it.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; a literal does.
    // The old value is copied, because setenv may invalidate what getenv returned.
    ScopedEnv(const char *name, const QByteArray &value) : name_(name) {
        if (const char *old = std::getenv(name)) old_ = old;
        if (value.isNull())
            unsetenv(name);
        else
            setenv(name, value.constData(), 1);
    }
    ~ScopedEnv() {
        if (old_.isNull())
            unsetenv(name_);
        else
            setenv(name_, old_.constData(), 1);
    }

private:
    const char *name_;
    QByteArray old_;
};

// The first three parts, in lower case, name the file, and the remaining parts form the group in
// their own spelling. A key of one or two parts has a file and also a folder for the keys below
// it; the empty path has just the hive's folder.
TEST(SettingsKeyPaths, KeyPathsMapToFileAndGroup) {
    const QString m = hiveFolder(Hive::Machine);
    struct Case {
        const char *path;
        QString file, group, folder;
    } cases[] = {
        {"Software\\Qorv\\QxS", m + "/software/qorv/qxs.ini", "", ""},
        {"\\Software\\Qorv\\QxS\\", m + "/software/qorv/qxs.ini", "", ""},
        {"SYSTEM\\CurrentControlSet\\Services\\USrvQxS", m + "/system/currentcontrolset/services.ini",
         "USrvQxS", ""},
        {"System\\CurrentControlSet\\Services\\USrvQxS\\Parameters\\Deep",
         m + "/system/currentcontrolset/services.ini", "USrvQxS/Parameters/Deep", ""},
        {"Software\\Qorv", m + "/software/qorv.ini", "", m + "/software/qorv"},
        {"Software", m + "/software.ini", "", m + "/software"},
        {"", "", "", m},
    };
    for (const Case &c : cases) {
        const KeyLocation location = locateKey(Hive::Machine, QString::fromUtf8(c.path));
        EXPECT_EQ(location.file, c.file) << c.path;
        EXPECT_EQ(location.group, c.group) << c.path;
        EXPECT_EQ(location.folder, c.folder) << c.path;
    }
}

// Empty parts, dots and slashes are refused. A slash already separates nested groups, so "a/b" as
// one part would be confused with two.
TEST(SettingsKeyPaths, RejectsPathsThatLeaveTheHive) {
    for (const char *path : {"Software\\\\Qorv", "Software\\..\\..\\etc", "Software\\.", "Software/Qorv\\QxS",
                             "Software\\Qorv\\QxS\\a/b"}) {
        EXPECT_THROW(locateKey(Hive::Machine, QString::fromUtf8(path)), SettingsError) << path;
    }
    Registry machine(Hive::Machine);
    EXPECT_THROW(machine.writeString("Software\\Qorv\\QxS", "a/b", "x"), SettingsError);
    EXPECT_THROW(machine.writeString("Software\\Qorv\\QxS", "", "x"), SettingsError);
    EXPECT_THROW(machine.writeString("", "Name", "x"), SettingsError);
    EXPECT_THROW(machine.deleteKey(""), SettingsError);
}

TEST(SettingsKeyPaths, RootVariableMovesBothHives) {
    qxs::testing::TempDir root;
    // Declared after the folder, so the variable is restored before the folder object is
    // destroyed.
    ScopedEnv env("QXS_SETTINGS_ROOT", QFile::encodeName(root.path()));
    EXPECT_EQ(hiveFolder(Hive::Machine), root.file("machine"));
    EXPECT_EQ(hiveFolder(Hive::User), root.file("user"));

    Registry(Hive::Machine).writeString("Software\\Qorv\\QxS", "Servidor", "10.0.0.1");
    Registry(Hive::User).writeString("Software\\Qorv\\DMS\\QxSZKMonitor", "Host", "smtp.local");
    EXPECT_TRUE(QFileInfo::exists(root.file("machine/software/qorv/qxs.ini")));
    EXPECT_TRUE(QFileInfo::exists(root.file("user/software/qorv/dms.ini")));
    EXPECT_EQ(Registry(Hive::Machine).readString("Software\\Qorv\\QxS", "Servidor"), "10.0.0.1");
    EXPECT_FALSE(Registry(Hive::User).readString("Software\\Qorv\\QxS", "Servidor").has_value());
}

TEST(SettingsKeyPaths, DefaultFoldersWithoutTheRootVariable) {
    qxs::testing::TempDir home;
    ScopedEnv root("QXS_SETTINGS_ROOT", QByteArray());
    ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray());
    ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(hiveFolder(Hive::Machine), "/etc/qorv");
    EXPECT_EQ(hiveFolder(Hive::User), home.path() + "/.config/qorv");
    // This nested change saves the unset state left by xdg above. Destruction runs in reverse, so
    // the variable is first unset again and then gets its value from before the test.
    ScopedEnv xdgSet("XDG_CONFIG_HOME", QFile::encodeName(home.file("cfg")));
    EXPECT_EQ(hiveFolder(Hive::User), home.file("cfg") + "/qorv");
}

}  // namespace
}  // namespace qxs::settings
