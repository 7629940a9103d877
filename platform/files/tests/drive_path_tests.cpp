/*
 * Checks how Windows paths are turned into paths under a configurable root, and which texts count
 * as paths at a drive's root. The root comes from an environment variable, which belongs to the
 * whole process, so a fixture puts the earlier value back after a test that changes it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "files/drive_path.h"

namespace qxs::files {
namespace {

class DrivePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char *old = std::getenv("QXS_DRIVE_ROOT")) old_ = old;
    }
    void TearDown() override {
        // Null means the variable was not set at all; a variable set to an empty text is stored as
        // empty but not null, and is set again.
        if (old_.isNull())
            unsetenv("QXS_DRIVE_ROOT");
        else
            setenv("QXS_DRIVE_ROOT", old_.constData(), 1);
    }
    QByteArray old_;
};

TEST_F(DrivePathTest, DriveRootedPathsMapUnderTheRoot) {
    setenv("QXS_DRIVE_ROOT", "/tmp/drive", 1);
    // The drive letter is dropped, so C: and D: share one root. Relative names only have their
    // backslashes turned, and a leading double backslash becomes "//" without the root.
    const struct {
        const char *windows;
        const char *linux;
    } cases[] = {
        {"\\ZK\\SrvQxS.log", "/tmp/drive/ZK/SrvQxS.log"},
        {"\\ZK\\EnvidorRec.log", "/tmp/drive/ZK/EnvidorRec.log"},
        {"C:\\Temp\\", "/tmp/drive/Temp/"},
        {"c:\\Temp\\ServerQxS.log", "/tmp/drive/Temp/ServerQxS.log"},
        {"D:/Atualiza/senhabd.dat", "/tmp/drive/Atualiza/senhabd.dat"},
        {"C:\\", "/tmp/drive/"},
        {"C:", "/tmp/drive/"},
        {"/ZK/Recover.log", "/tmp/drive/ZK/Recover.log"},
        {"SrvQxS.log", "SrvQxS.log"},
        {"ZK\\Enviado\\a.xml", "ZK/Enviado/a.xml"},
        {"\\\\server\\share\\x.dat", "//server/share/x.dat"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(drivePath(QString::fromUtf8(c.windows)), c.linux) << c.windows;

    // A root that already ends in a slash must not produce a double one.
    setenv("QXS_DRIVE_ROOT", "/tmp/drive/", 1);
    EXPECT_EQ(drivePath("\\ZK\\a.log"), "/tmp/drive/ZK/a.log");
}

TEST_F(DrivePathTest, DefaultRootIsTheFileSystemRoot) {
    unsetenv("QXS_DRIVE_ROOT");
    EXPECT_EQ(driveRoot(), "/");
    EXPECT_EQ(drivePath("\\ZK\\SrvQxS.log"), "/ZK/SrvQxS.log");
    EXPECT_EQ(drivePath("C:\\Temp\\"), "/Temp/");
}

TEST(IsDrivePath, OnlyWindowsPathsAtADriveRoot) {
    // Narrower than drivePath: "/tmp/a.log" and a bare "C:" are mapped there but are not drive
    // paths here. The drive must be a letter, so "1:\x" fails.
    const struct {
        const char *text;
        bool drive;
    } cases[] = {
        {"C:\\Temp\\a.log", true}, {"d:/Atualiza", true},      {"\\ZK\\SrvQxS.log", true},
        {"\\", true},                {"/tmp/a.log", false},       {"http://host/a?b=c", false},
        {"mailto:a@b", false},         {"C:", false},               {"\\\\server\\share", false},
        {"ZK\\a.xml", false},        {"", false},                 {"1:\\x", false},
    };
    for (const auto &c : cases) EXPECT_EQ(isDrivePath(QString::fromUtf8(c.text)), c.drive) << c.text;
}

}  // namespace
}  // namespace qxs::files
