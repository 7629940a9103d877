// The text request's input box of the Qt presenter, offscreen, typed in and closed by the test.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "janela_ativa.h"
#include "testsupport/screenshot.h"
#include "utility/gui/apresentador_qt.h"
#include "utility/gui/caixa_texto.h"

namespace qxs::utility::gui {
namespace {

// Drives the modal text request from inside: an Operador is set up first because pedeTexto returns
// only once the box has closed, and its callback then checks, types and presses the closing key.
// The answer and the number of boxes seen are compared afterwards. A second test turns unattended
// mode on and expects the offered text back with no box seen.
TEST(TextBox, OfferedTextTypedAnswerAndCancel) {
    ApresentadorTextoTemporario presenter(apresentadorTextoQt);
    const PedidoTexto pedido{"Atenção", "Informe o número do DN da revenda", "12345"};
    const struct {
        QString digitado;  // empty: the offered text kept
        bool confirma;
        std::optional<QString> resposta;
    } casos[] = {
        {"", true, QString("12345")},
        {"54321", true, QString("54321")},
        {"54321", false, std::nullopt},
    };
    for (const auto &caso : casos) {
        Operador<CaixaTexto> operador([&](CaixaTexto &caixa) {
            EXPECT_EQ(caixa.windowTitle(), pedido.titulo);
            EXPECT_EQ(caixa.labelText(), pedido.prompt);
            auto *edicao = caixa.findChild<QLineEdit *>();
            ASSERT_NE(edicao, nullptr);
            EXPECT_EQ(edicao->text(), "12345");
            if (!caso.digitado.isEmpty()) {
                // Typed keys go in at the cursor, so without the selection 54321 would join 12345
                // instead of replacing it.
                edicao->selectAll();
                QTest::keyClicks(edicao, caso.digitado);
            }
            if (caso.confirma) {
                // Taken before Return, while the box is still open.
                EXPECT_FALSE(qxs::testing::saveScreenshot("ferrix01_caixa_texto", caixa).isEmpty());
                QTest::keyClick(edicao, Qt::Key_Return);
            } else {
                // Escape must discard the typed 54321: the answer is nullopt, not the text.
                QTest::keyClick(edicao, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(pedeTexto(pedido), caso.resposta) << caso.digitado.toStdString();
        EXPECT_EQ(operador.vistas(), 1);
    }
}

TEST(TextBox, UnattendedTakesTheOfferedTextWithoutAWindow) {
    ApresentadorTextoTemporario presenter(apresentadorTextoQt);
    // Should a box appear, rejecting it ends the wait and the count below exposes it.
    Operador<CaixaTexto> operador([](CaixaTexto &caixa) { caixa.reject(); });
    defineDesassistido(true);
    EXPECT_EQ(pedeTexto({"t", "p", "padrão"}), std::optional<QString>("padrão"));
    defineDesassistido(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(operador.vistas(), 0);
}

}  // namespace
}  // namespace qxs::utility::gui
