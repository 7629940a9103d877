// The package lists that the installers copy from and the listener compares.
#include <gtest/gtest.h>

#include "common/package_list.h"
#include "qstring_printer.h"
#include "testsupport/temp_dir.h"

namespace qxs::common {
namespace {

// A line behind "//" is ignored, and a later line for the same list replaces the earlier one:
// "a,b" followed by "c" leaves only "c". Values follow comma-text rules: blanks and commas both
// separate, quotes keep blanks inside a name, and a doubled quote inside quotes stands for one.
// The byte E3 must come out as "ã", so the file is not read as UTF-8.
TEST(ListaPacote, CommentsCommaTextAndLaterLines) {
    struct Caso {
        QByteArray texto;
        QStringList aplicacao;
        QStringList web;
    };
    const Caso casos[] = {
        {"//[APLICACAO]=Envidor,Escutor\r\n[WEB]=Colektra\r\n", {}, {"Colektra"}},
        {"[APLICACAO]=Envidor,Escutor\r\n", {"Envidor", "Escutor"}, {}},
        {"[APLICACAO]=Envidor Escutor  libFerrix01.so\n", {"Envidor", "Escutor", "libFerrix01.so"}, {}},
        {"[APLICACAO]=\"Meu Programa.bin\", b\r\n", {"Meu Programa.bin", "b"}, {}},
        {"[APLICACAO]=a,b\r\n[WEB]=w\r\n[APLICACAO]=c\r\n", {"c"}, {"w"}},
        {"  arquivos [WEB] = x.dll , y.dll\r\n", {}, {"x.dll", "y.dll"}},
        {"[APLICACAO]\r\n[WEB]=\r\n", {}, {}},
        {"[APLICACAO]=a=b,\"c\"\"d\"\r\n", {"a=b", "c\"d"}, {}},
        {"[APLICACAO]=S\xe3o.txt\r\n", {QString::fromUtf8("São.txt")}, {}},
    };
    for (const Caso &caso : casos) {
        qxs::testing::TempDir pasta;
        const ListaPacote lista = LeListaPacote(pasta.write("ArquivosDN.dat", caso.texto));
        EXPECT_EQ(lista.aplicacao, caso.aplicacao) << caso.texto.toStdString();
        EXPECT_EQ(lista.web, caso.web) << caso.texto.toStdString();
    }
}

// Dots inside a name are accepted, as in "a..b", but a name that is just "." or ".." is not. "C:x"
// has no slash and is still refused, because of its colon.
TEST(ListaPacote, OnlyPlainFileNamesMayBeAppendedToAFolder) {
    const std::pair<QString, bool> casos[] = {
        {"Envidor", true},     {"libFerrix01.so", true}, {"a..b", true},  {"Meu Programa", true},
        {"../x", false},       {"..", false},            {".", false},    {"sub/x", false},
        {"sub\\x", false},     {"/etc/passwd", false},   {"C:x", false},  {"c:\\x", false},
        {"", false},
    };
    for (const auto &[nome, aceito] : casos) EXPECT_EQ(NomeArquivoSimples(nome), aceito) << nome.toStdString();
}

}  // namespace
}  // namespace qxs::common
