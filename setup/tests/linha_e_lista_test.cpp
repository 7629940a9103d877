// The installers' command line and the package lists.
#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "setup/linha_comando.h"
#include "setup/lista_pacote.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

// Checks the command line parser against a table of argument lists, and the error raised for a
// package list that is not there. Option names match in any case, and blanks around name and value
// are dropped, but the automatic switch needs exactly a capital S: "/AUT= S " turns it on,
// "/AUT=s" and "/AUT=SIM" do not.
TEST(LinhaComando, NameInAnyCaseValueExactlySAndTrimmedDealer) {
    struct Caso {
        QStringList argumentos;
        bool automatica;
        QString dealer;
    };
    const Caso casos[] = {
        {{"/AUT=S", "/DN=01234"}, true, "01234"},
        {{"/aut=S"}, true, ""},
        {{"/AUT=s", "/DN=7"}, false, "7"},
        {{"/DN= 01234 "}, false, "01234"},
        {{" /dn=55 ", "/AUT= S "}, true, "55"},
        {{"/AUT=SIM", "/OUTRO=1"}, false, ""},
        {{}, false, ""},
    };
    for (const Caso &caso : casos) {
        const LinhaComando linha = LeLinhaComando(caso.argumentos);
        EXPECT_EQ(linha.bPvExecutaAut, caso.automatica) << caso.argumentos.join(' ').toStdString();
        EXPECT_EQ(linha.sPvNumeroDN, caso.dealer) << caso.argumentos.join(' ').toStdString();
    }
}

TEST(ListaPacote, AMissingListRaisesItsMessage) {
    qxs::testing::TempDir pasta;
    const QString caminho = pasta.file("ArquivosDN.dat");
    // Caught by hand because the message is checked, not just the type; FAIL reports a call that
    // returns normally.
    try {
        LeArquivosAtualizacao(caminho);
        FAIL() << "no error";
    } catch (const ErroInstalacao &erro) {
        EXPECT_EQ(erro.texto(), "Erro ao abrir o arquivo [" + caminho + "].");
    }
}

}  // namespace
}  // namespace qxs::setup
