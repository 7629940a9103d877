#include "utility/dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <cstdio>

#include "testsupport/temp_dir.h"

namespace qxs::utility {
namespace {

// What a call writes to standard error.
template <typename Acao>
QString erroPadraoDe(Acao acao) {
    testing::TempDir pasta;
    const QString caminho = pasta.file("stderr.txt");
    std::fflush(stderr);
    const int copia = dup(STDERR_FILENO);
    FILE *arquivo = std::fopen(caminho.toLocal8Bit().constData(), "w");
    dup2(fileno(arquivo), STDERR_FILENO);
    acao();
    std::fflush(stderr);
    dup2(copia, STDERR_FILENO);
    close(copia);
    std::fclose(arquivo);
    QFile lido(caminho);
    EXPECT_TRUE(lido.open(QIODevice::ReadOnly));
    return QString::fromLocal8Bit(lido.readAll());
}

TEST(Dialogs, WithoutAPresenterTheMessageGoesToStandardErrorWithTheDefaultAnswer) {
    defineApresentador({});
    Dialogo dialogo;
    dialogo.tipo = TipoDialogo::Confirmacao;
    dialogo.texto = "Continuar?";
    dialogo.botoes = BotaoSim | BotaoNao;
    dialogo.padrao = BotaoNao;
    Botao resposta = BotaoNenhum;
    const QString escrito = erroPadraoDe([&] { resposta = mostraDialogo(dialogo); });
    EXPECT_EQ(resposta, BotaoNao);
    EXPECT_EQ(escrito, "Confirmação: Continuar?\n");

    dialogo.tipo = TipoDialogo::Informacao;
    dialogo.titulo = "Título";
    dialogo.texto = "Data Inválida !";
    dialogo.padrao = BotaoOk;
    EXPECT_EQ(erroPadraoDe([&] { resposta = mostraDialogo(dialogo); }), "Título: Data Inválida !\n");
    EXPECT_EQ(resposta, BotaoOk);
}

TEST(Dialogs, APresenterAnswersUntilItIsRemoved) {
    int chamadas = 0;
    {
        ApresentadorTemporario gancho([&](const Dialogo &) {
            ++chamadas;
            return BotaoCancelar;
        });
        EXPECT_EQ(mostraDialogo(Dialogo{}), BotaoCancelar);
    }
    EXPECT_EQ(chamadas, 1);
    Botao resposta = BotaoNenhum;
    EXPECT_FALSE(erroPadraoDe([&] { resposta = mostraDialogo(Dialogo{}); }).isEmpty());
    EXPECT_EQ(resposta, BotaoOk);
    EXPECT_EQ(chamadas, 1);
}

TEST(Dialogs, DefaultCaptions) {
    EXPECT_EQ(tituloPadrao(TipoDialogo::Informacao), "Informação");
    EXPECT_EQ(tituloPadrao(TipoDialogo::Erro), "Erro");
    EXPECT_EQ(tituloPadrao(TipoDialogo::Aviso), "Aviso");
    EXPECT_EQ(tituloPadrao(TipoDialogo::Personalizado), "");
}

}  // namespace
}  // namespace qxs::utility
