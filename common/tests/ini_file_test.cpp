/*
 * Checks how IniFile looks up values, using small files written to a temporary folder: matching of
 * names, trimming, comments, duplicates, text encoding, and the empty string returned when nothing
 * is found.
 */
#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "qstring_printer.h"
#include "testsupport/temp_dir.h"

namespace {

using qxs::common::IniFile;

// The commented USUARIO line comes before the real one, so reading "José" also proves that
// comments are skipped. The lines without "=" or without a name must not disturb the lookups, and
// an empty key finds nothing.
TEST(IniFile, NamesWithoutCaseValuesLiteral) {
    qxs::testing::TempDir pasta;
    const IniFile ini(pasta.write("x.ini",
                                  "[CONEXAO]\r\nSENHA = a,b%41;c\"d\\e \r\n;USUARIO=comentario\r\n"
                                  "usuario=Jos\xE9\r\nSENHA=segunda\r\n[soap]\r\nurl=http://h/x?a=1\r\n"
                                  "[Conexao]\r\nTIPO=INTERBASE\r\nsem igual\r\n=sem nome\r\n"));
    const struct {
        const char *secao;
        const char *chave;
        const char *valor;
    } casos[] = {
        {"CONEXAO", "SENHA", "a,b%41;c\"d\\e"},  // literal, trimmed, the first occurrence wins
        {"conexao", "Usuario", "José"},          // 1252 text, names in any case
        {"SOAP", "URL", "http://h/x?a=1"},       // everything after the first "="
        {"CONEXAO", "TIPO", "INTERBASE"},        // a second section of the same name
        {"CONEXAO", "NADA", ""},
        {"OUTRA", "SENHA", ""},
        {"CONEXAO", "", ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(ini.ReadString(caso.secao, caso.chave), QString::fromUtf8(caso.valor)) << caso.chave;
}

TEST(IniFile, Utf8AndMissingFile) {
    qxs::testing::TempDir pasta;
    // The same letter is two bytes here and the single byte E9 in the test above, so the reader
    // must accept both encodings.
    EXPECT_EQ(IniFile(pasta.write("u.ini", "[A]\nB=Jos\xC3\xA9\n")).ReadString("a", "b"), "José");
    EXPECT_EQ(IniFile(pasta.file("nada.ini")).ReadString("A", "B"), "");
    // A key placed before the first section is not reachable through an empty section name.
    EXPECT_EQ(IniFile(pasta.write("s.ini", "B=antes de secao\n")).ReadString("", "B"), "");
}

}  // namespace
