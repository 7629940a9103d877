/*
 * Reads the version embedded in two built programs, one with and one without it, and expects an
 * empty text for files that are not ELF, cut short or missing.
 */
#include <gtest/gtest.h>

#include "files/file_version.h"
#include "testsupport/temp_dir.h"

namespace qxs::files {
namespace {

TEST(FileVersion, ReadsTheVersionAProgramCarries) {
    EXPECT_EQ(fileVersion(QStringLiteral(QXS_VERSIONED_PROGRAM)), "1.0.0.4");
    EXPECT_EQ(fileVersion(QStringLiteral(QXS_UNVERSIONED_PROGRAM)), "");
    qxs::testing::TempDir dir;
    EXPECT_EQ(fileVersion(dir.write("text.exe", "QXS 1.0.0.4 not an ELF file")), "");
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The file holds just the four opening bytes of an ELF file.
    EXPECT_EQ(fileVersion(dir.write("short.exe",
                                    "\x7f"
                                    "ELF")),
              "");
    EXPECT_EQ(fileVersion(dir.file("missing.exe")), "");
}

}  // namespace
}  // namespace qxs::files
