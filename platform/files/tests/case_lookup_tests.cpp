/*
 * Checks the lookup of file names without regard to case, first for one name in a folder and then
 * for the names along a path. The tests build real files in a temporary folder and compare the
 * spelling found on disk. They need a case-sensitive file system, since two files differ only in a
 * capital.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "files/case_lookup.h"
#include "testsupport/temp_dir.h"

namespace qxs::files {
namespace {

TEST(CaseLookup, FindsANameSpeltInAnotherCase) {
    qxs::testing::TempDir dir;
    dir.write("Conexao.dat", "[DATABASE]=x");
    dir.write("ArquivosDN.dat", "");
    QDir().mkpath(dir.file("Enviado"));
    const struct {
        const char *asked;
        const char *found;
    } cases[] = {
        {"conexao.dat", "Conexao.dat"}, {"CONEXAO.DAT", "Conexao.dat"},
        {"Conexao.dat", "Conexao.dat"}, {"arquivosdn.DAT", "ArquivosDN.dat"},
        {"enviado", "Enviado"},         {"conexao.da", nullptr},
        {"senhabd.dat", nullptr},       {"", nullptr},
    };
    for (const auto &c : cases) {
        // A null found means no match is expected; the null QString compares equal to the empty
        // result.
        const QString expected = c.found ? dir.file(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(findCaseInsensitive(dir.path(), QString::fromUtf8(c.asked)), expected) << c.asked;
    }
    EXPECT_EQ(findCaseInsensitive(dir.file("missing-folder"), "conexao.dat"), "");
}

TEST(CaseLookup, TheExactSpellingWinsWhenBothExist) {
    qxs::testing::TempDir dir;
    dir.write("conexao.dat", "lower");
    dir.write("Conexao.dat", "capital");
    EXPECT_EQ(findCaseInsensitive(dir.path(), "conexao.dat"), dir.file("conexao.dat"));
    EXPECT_EQ(findCaseInsensitive(dir.path(), "Conexao.dat"), dir.file("Conexao.dat"));
    // Neither file has this exact spelling, so order decides: 'C' (0x43) sorts before 'c' (0x63).
    EXPECT_EQ(findCaseInsensitive(dir.path(), "CONEXAO.DAT"),
              dir.file("Conexao.dat"));  // first in name order
}

TEST(CaseLookup, ResolvesEveryNameOfAPath) {
    qxs::testing::TempDir dir;
    dir.write("ZK/Atualiza/Renovo.exe", "");
    EXPECT_EQ(resolveCaseInsensitive(dir.path() + "/zk/ATUALIZA/renovo.EXE"),
              dir.file("ZK/Atualiza/Renovo.exe"));
    // Only "zk" exists on disk and takes its real spelling; from the first missing name on, the
    // text stays as asked.
    EXPECT_EQ(resolveCaseInsensitive(dir.path() + "/zk/novo/Arq.txt"), dir.file("ZK/novo/Arq.txt"));
    EXPECT_EQ(resolveCaseInsensitive(dir.path() + "/zk/atualiza/"), dir.file("ZK/Atualiza") + "/");
}

}  // namespace
}  // namespace qxs::files
