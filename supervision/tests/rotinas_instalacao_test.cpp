// The routines the watchdog shares with the install programs.
#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "supervision/rotinas_instalacao.h"
#include "testsupport/temp_dir.h"

namespace qxs::supervision {
namespace {

TEST(RotinasInstalacao, ExecutaEAguardaStartsByPathOrAsAQxsSvcVerb) {
    int codigo = -1;
    EXPECT_TRUE(ExecutaEAguarda("/bin/sh", "-c \"exit 3\"", true, &codigo));
    EXPECT_EQ(codigo, 3);
    // "sc.exe" runs qxs-svc's sc verb: a service that is not in the table is an error, not a failed start.
    codigo = -1;
    EXPECT_TRUE(ExecutaEAguarda("C:\\Windows\\System32\\SC.EXE", "query NaoExiste", true, &codigo));
    EXPECT_NE(codigo, 0);
    EXPECT_NE(codigo, -1);
    EXPECT_FALSE(ExecutaEAguarda("/nao/existe", "", true, &codigo));
    EXPECT_FALSE(ExecutaEAguarda("/nao/existe", "", false));
}

TEST(RotinasInstalacao, LeArquivoTextoAndVersaoWindows) {
    qxs::testing::TempDir pasta;
    EXPECT_EQ(LeArquivoTexto(pasta.write("Porta211.txt", "  4242\r\n")), "4242");
    EXPECT_EQ(LeArquivoTexto(pasta.file("nenhum.txt")), "");
    EXPECT_EQ(LeArquivoTexto(pasta.path()), "");  // a folder
    EXPECT_EQ(VersaoWindows(), "Sistema operacional desconhecido.");
}

}  // namespace
}  // namespace qxs::supervision
