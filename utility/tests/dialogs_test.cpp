/*
 * Checks the dialog routines without opening a window. A presenter, a callback that a test
 * installs, stands in for the user; with none installed, or while the process is set as
 * unattended, the message goes to standard error and the dialog's own default comes back. The
 * presenter and the unattended setting outlive a single call, so a test clears or restores them
 * before it relies on the no-window form. The remaining tests pin the pure mappings: captions,
 * ordinals, modal results, button choice and countdown.
 */
#include "utility/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "standard_error.h"
#include "utility/message_dialogs.h"

namespace qxs::utility {
namespace {

TEST(Dialogs, WithoutAPresenterTheMessageGoesToStandardErrorWithTheDefaultAnswer) {
    defineApresentador({});
    Dialogo dialogo;
    dialogo.tipo = TipoDialogo::Confirmacao;
    dialogo.texto = "Continuar?";
    dialogo.botoes = BotaoSim | BotaoNao;
    dialogo.padrao = BotaoNao;
    // Starts at a value the dialog must not return, so the check below also proves that the lambda
    // ran and assigned the answer.
    Botao resposta = BotaoNenhum;
    const QString escrito = erroPadraoDe([&] { resposta = mostraDialogo(dialogo); });
    EXPECT_EQ(resposta, BotaoNao);
    EXPECT_EQ(escrito, "Confirmação: Continuar?\n");

    dialogo.tipo = TipoDialogo::Informacao;
    // A title of its own takes the place of the type's caption: the first message began with
    // "Confirmação", this one begins with "Título" and not "Informação".
    dialogo.titulo = "Título";
    dialogo.texto = "Data Inválida !";
    dialogo.padrao = BotaoOk;
    EXPECT_EQ(erroPadraoDe([&] { resposta = mostraDialogo(dialogo); }), "Título: Data Inválida !\n");
    EXPECT_EQ(resposta, BotaoOk);
}

TEST(Dialogs, APresenterAnswersUntilItIsRemoved) {
    int chamadas = 0;
    {
        // The presenter lasts as long as this object; the closing brace removes it, which the
        // second half of the test depends on.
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

// The ordinals run without a gap from 0 to 12, and a value past them, such as 255, falls back to
// BotaoNenhum. BotaoAjuda shares the result 0 with BotaoNenhum, so a result cannot always be
// turned back into its button.
TEST(Dialogs, TheNumbersOfTheLibraryInterface) {
    const struct {
        std::uint8_t ordinal;
        Botao botao;
        std::int32_t resultado;
    } botoes[] = {
        {0, BotaoSim, 6},     {1, BotaoNao, 7},      {2, BotaoOk, 1},
        {3, BotaoCancelar, 2}, {4, BotaoAbortar, 3},  {5, BotaoRepetir, 4},
        {6, BotaoIgnorar, 5},  {7, BotaoTodos, 12},   {8, BotaoNaoParaTodos, 13},
        {9, BotaoSimParaTodos, 14}, {10, BotaoAjuda, 0}, {11, BotaoFechar, 8},
        {12, BotaoNenhum, 0},  {255, BotaoNenhum, 0},
    };
    for (const auto &b : botoes) {
        EXPECT_EQ(botaoDoOrdinal(b.ordinal), b.botao) << int(b.ordinal);
        EXPECT_EQ(resultadoModal(b.botao), b.resultado) << int(b.ordinal);
    }
    const TipoDialogo tipos[] = {TipoDialogo::Aviso, TipoDialogo::Erro, TipoDialogo::Informacao,
                                 TipoDialogo::Confirmacao, TipoDialogo::Personalizado, TipoDialogo::Personalizado};
    const std::uint8_t bytes[] = {0, 1, 2, 3, 4, 200};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tipoDoByte(bytes[i]), tipos[i]) << int(bytes[i]);
}

// BotaoOk wins over BotaoSim as default, and BotaoCancelar over BotaoNao as escape. A lone BotaoOk
// serves as both, while BotaoFechar alone gives neither.
TEST(Dialogs, DefaultAndEscapeButtonsOfAButtonSet) {
    const struct {
        std::uint16_t botoes;
        Botao padrao;
        Botao escape;
    } casos[] = {
        {BotaoSim | BotaoNao | BotaoOk | BotaoCancelar, BotaoOk, BotaoCancelar},
        {BotaoSim | BotaoNao, BotaoSim, BotaoNao},
        {BotaoAbortar | BotaoRepetir | BotaoIgnorar, BotaoRepetir, BotaoNenhum},
        {BotaoOk, BotaoOk, BotaoOk},
        {BotaoFechar, BotaoNenhum, BotaoNenhum},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(padraoDaPlataforma(c.botoes), c.padrao) << c.botoes;
        EXPECT_EQ(botaoDeEscape(c.botoes), c.escape) << c.botoes;
    }
}

TEST(Dialogs, TheCountdownTextAndItsTicks) {
    EXPECT_EQ(textoContagem("Aguarde #%# 1", 5), "Aguarde #%# 1\n\rFecha em 5 segundos");
    // From 2, the first tick leaves 1 and returns false; the second leaves 0 and returns true, the
    // sign that time is up.
    Contagem contagem(2);
    EXPECT_EQ(contagem.restantes(), 2);
    EXPECT_FALSE(contagem.avanca());
    EXPECT_TRUE(contagem.avanca());
    EXPECT_EQ(contagem.restantes(), 0);
    Contagem nenhuma(0);
    EXPECT_TRUE(nenhuma.avanca());
}

TEST(Dialogs, UnattendedEveryDialogTakesTheNoWindowForm) {
    int chamadas = 0;
    ApresentadorTemporario gancho([&](const Dialogo &) {
        ++chamadas;
        return BotaoSim;
    });
    // The unattended setting outranks the presenter installed above, which would have answered
    // BotaoSim (6).
    defineDesassistido(true);
    EXPECT_FALSE(podeMostrarJanela());
    std::int32_t resposta = -1;
    const QString escrito =
        erroPadraoDe([&] { resposta = messageDlgVesk("Apagar?", 3, BotaoSim | BotaoNao, 0, 1); });
    EXPECT_EQ(escrito, "Confirmação: Apagar?\n");
    EXPECT_EQ(resposta, 7);
    erroPadraoDe([&] { resposta = messageDlgTimmer("Fechando", 2, BotaoOk, 60, true, 2); });
    EXPECT_EQ(resposta, 2);  // a countdown nobody answers ends with cancel
    // Must be undone here, or later dialogs in this process would also skip their presenter. The
    // single call counted at the end is the one made after this line.
    defineDesassistido(false);
    EXPECT_EQ(messageDlgVesk("Apagar?", 3, BotaoSim | BotaoNao, 0, 1), 6);
    EXPECT_EQ(chamadas, 1);
}

TEST(Dialogs, AProcessWithoutAWindowToolkitShowsNoWindow) {
    EXPECT_FALSE(podeMostrarJanela());  // a QCoreApplication here
}

// The text request: the text offered without a presenter and while unattended, the presenter's answer
// (text or cancelled) while it is installed, and the previous presenter back after a temporary one.
TEST(Dialogs, TextRequestWithAndWithoutAPresenter) {
    const PedidoTexto pedido{"Atenção", "Informe o número do DN da revenda", "12345"};
    defineApresentadorTexto({});
    EXPECT_EQ(pedeTexto(pedido), std::optional<QString>("12345"));

    std::vector<PedidoTexto> vistos;
    {
        ApresentadorTextoTemporario gancho([&](const PedidoTexto &p) -> std::optional<QString> {
            vistos.push_back(p);
            // The size is read after the push, so the first request gets "54321" and the second is
            // cancelled with nullopt.
            return vistos.size() == 1 ? std::optional<QString>("54321") : std::nullopt;
        });
        EXPECT_EQ(pedeTexto(pedido), std::optional<QString>("54321"));
        EXPECT_EQ(pedeTexto(pedido), std::nullopt);
        defineDesassistido(true);
        EXPECT_EQ(pedeTexto(pedido), std::optional<QString>("12345"));
        defineDesassistido(false);
    }
    // An assertion that stops the test, since the lines below index the vector. Two entries, not
    // three, show that the unattended request never reached the presenter.
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].titulo, "Atenção");
    EXPECT_EQ(vistos[0].prompt, "Informe o número do DN da revenda");
    EXPECT_EQ(vistos[0].padrao, "12345");
    // An empty default still comes back as a present, empty text; nullopt is kept for a cancelled
    // request.
    EXPECT_EQ(pedeTexto({"t", "p", ""}), std::optional<QString>(""));
}

}  // namespace
}  // namespace qxs::utility
