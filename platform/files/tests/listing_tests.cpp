/*
 * Checks Windows-style file masks and the folder listing that uses them. The mask table works on
 * plain text, while the listing test creates real files and a folder to check filtering by kind
 * and the sort order.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "files/listing.h"
#include "testsupport/temp_dir.h"

namespace qxs::files {
namespace {

TEST(WindowsMasks, MatchLikeWindows) {
    // A mask must cover the whole name, and a star may stand for nothing, as in "Ferrix.dll". For
    // "abcbc" with "a*bc" the star has to take "bc", since stopping at the first "bc" leaves text
    // over.
    const struct {
        const char *name;
        const char *mask;
        bool matches;
    } cases[] = {
        {"Ferrix01.dll", "Ferrix*.dll", true},
        {"FERRIX02.DLL", "Ferrix*.dll", true},
        {"Ferrix.dll", "Ferrix*.dll", true},
        {"Ferrix01.dll.bak", "Ferrix*.dll", false},
        {"xFerrix01.dll", "Ferrix*.dll", false},
        {"Semeio.exe", "Semeio*.exe", true},
        {"Semeio2.EXE", "semeio*.exe", true},
        {"ScriptZK123456.sql", "ScriptZK*.sql", true},
        {"ScriptZK.sq", "ScriptZK*.sql", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"README", "*.*", true},
        {"a.b", "*.*", true},
        {"anything", "*", true},
        {"", "*", true},
        {"abc", "a*b*c", true},
        {"abcbc", "a*bc", true},
        {"abd", "a*c", false},
        {"Ç.txt", "ç.txt", false},  // only a-z fold, as everywhere in the system
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(FolderListing, ListsByNameWithoutCase) {
    qxs::testing::TempDir dir;
    for (const char *name : {"b.txt", "A.txt", "_z.txt", "C.TXT", "a1.txt", "Ab.txt", "notes.log"})
        dir.write(QString::fromUtf8(name), "x");
    QDir().mkpath(dir.file("sub.txt"));
    // The underscore (0x5F) comes last because letters compare as capitals, up to 'Z' (0x5A); as
    // small letters, from 'a' (0x61), they would follow it.
    EXPECT_EQ(listFolder(dir.path(), "*.txt"),
              (QStringList{"A.txt", "a1.txt", "Ab.txt", "b.txt", "C.TXT", "_z.txt"}));
    EXPECT_EQ(listFolder(dir.path(), "*.txt", EntryKind::Folders), QStringList{"sub.txt"});
    // Seven files and one folder make 8, so "." and ".." are not listed.
    EXPECT_EQ(listFolder(dir.path(), "*", EntryKind::FilesAndFolders).size(), 8);
    EXPECT_TRUE(listFolder(dir.file("missing"), "*").isEmpty());

    QStringList names{"zeta", "Alpha", "alpha", "beta"};
    sortByName(names);
    EXPECT_EQ(names, (QStringList{"Alpha", "alpha", "beta", "zeta"}));
}

}  // namespace
}  // namespace qxs::files
