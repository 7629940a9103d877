// The message boxes of the Qt presenter, offscreen, pressed by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "janela_ativa.h"
#include "standard_error.h"
#include "utility/gui/apresentador_qt.h"
#include "utility/message_dialogs.h"

namespace qxs::utility::gui {
namespace {

using namespace std::chrono_literals;

class MessageBoxTest : public ::testing::Test {
protected:
    // As a member it is created before each test body and destroyed after it, so no test depends
    // on what another one set.
    ApresentadorTemporario presenter_{apresentadorQt};
};

// The caption the toolkit gives a standard button.
QString legendaDoToolkit(QMessageBox::StandardButton botao) {
    QMessageBox caixa;
    return caixa.addButton(botao)->text();
}

TEST_F(MessageBoxTest, TitlesIconsCaptionsDefaultsAndTheResultOfEachButton) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Programa de Teste"));
    // resultados holds one number for each button that closes the box, in the order of legendas.
    // The case with BotaoAjuda has three captions but two results, since help gives none. The last
    // case has a type above the others and no buttons: it expects the application's name as title,
    // no icon and a lone OK with result 1.
    const struct {
        std::uint8_t tipo;
        std::uint16_t botoes;
        std::uint8_t padrao;
        QString titulo;
        QMessageBox::Icon icone;
        QStringList legendas;  // in the order of the bits
        std::vector<std::int32_t> resultados;
    } casos[] = {
        {0, BotaoSim | BotaoNao, 1, "Aviso", QMessageBox::Warning, {"&Sim", "&Não"}, {6, 7}},
        {1, BotaoOk | BotaoCancelar, 3, "Erro", QMessageBox::Critical,
         {legendaDoToolkit(QMessageBox::Ok), "&Cancelar"}, {1, 2}},
        {2, BotaoAbortar | BotaoRepetir | BotaoIgnorar, 5, "Informação", QMessageBox::Information,
         {"&Abortar", "&Repetir", "&Ignorar"}, {3, 4, 5}},
        {3, BotaoTodos | BotaoNaoParaTodos | BotaoSimParaTodos | BotaoFechar, 7, "Confirmação", QMessageBox::Question,
         {"&Todos", legendaDoToolkit(QMessageBox::NoToAll), legendaDoToolkit(QMessageBox::YesToAll),
          legendaDoToolkit(QMessageBox::Close)},
         {12, 13, 14, 8}},
        {4, BotaoSim | BotaoNao | BotaoAjuda, 0, "Programa de Teste", QMessageBox::NoIcon, {"&Sim", "&Não", "A&juda"},
         {6, 7}},
        {9, BotaoNenhum, 2, "Programa de Teste", QMessageBox::NoIcon, {legendaDoToolkit(QMessageBox::Ok)}, {1}},
    };
    for (const auto &caso : casos) {
        // A click ends the box, so each button needs a box of its own. In the first case index 0
        // presses Sim and expects 6, then index 1 presses Não and expects 7.
        for (std::size_t pressionado = 0; pressionado < caso.resultados.size(); ++pressionado) {
            Operador<> operador([&](CaixaMensagem &caixa) {
                EXPECT_EQ(caixa.windowTitle(), caso.titulo);
                EXPECT_EQ(caixa.icon(), caso.icone);
                EXPECT_EQ(caixa.text(), "Mensagem");
                QStringList legendas;
                std::vector<QAbstractButton *> ordem;
                // Walks the twelve button bits from the lowest up, so ordem lines up with legendas
                // and resultados whatever the order on screen. The results need not rise with the
                // bits: the fourth case expects 12, 13, 14 and then 8.
                for (int bit = 0; bit <= 11; ++bit)
                    if (QAbstractButton *b = caixa.botao(static_cast<Botao>(1u << bit))) {
                        legendas << b->text();
                        ordem.push_back(b);
                    }
                EXPECT_EQ(legendas, caso.legendas) << caso.titulo.toStdString();
                EXPECT_EQ(caixa.defaultButton(), caixa.botao(botaoDoOrdinal(caso.padrao)));
                ordem.at(pressionado)->click();
            });
            // The call returns only when the box has closed, so the checks in the action above run
            // inside it.
            EXPECT_EQ(messageDlgVesk("Mensagem", caso.tipo, caso.botoes, 0, caso.padrao), caso.resultados[pressionado])
                << caso.titulo.toStdString() << " " << pressionado;
            EXPECT_EQ(operador.vistas(), 1);
        }
    }
}

TEST_F(MessageBoxTest, EscapeTheFrameAndHelp) {
    // Escape answers Não (7) when there is no Cancelar, prefers Cancelar (2) when both exist, and
    // answers OK (1) when only help stands beside it. Closing the frame gives 2 even though none
    // of those boxes has a cancel button.
    const struct {
        std::uint16_t botoes;
        std::function<void(CaixaMensagem &)> acao;
        std::int32_t resultado;
    } casos[] = {
        {BotaoSim | BotaoNao, [](CaixaMensagem &c) { QTest::keyClick(&c, Qt::Key_Escape); }, 7},
        {BotaoOk | BotaoCancelar | BotaoNao, [](CaixaMensagem &c) { QTest::keyClick(&c, Qt::Key_Escape); }, 2},
        {BotaoOk | BotaoAjuda, [](CaixaMensagem &c) { QTest::keyClick(&c, Qt::Key_Escape); }, 1},
        {BotaoAbortar | BotaoIgnorar,  // Escape presses nothing here
         [](CaixaMensagem &c) {
             QTest::keyClick(&c, Qt::Key_Escape);
             // The look at the box waits 50 ms, so the key has been handled by then. c is the
             // timer's context: if the box were already gone, the check would not run on a dead
             // object, and the result would differ from 5.
             QTimer::singleShot(50, &c, [&c] {
                 EXPECT_TRUE(c.isVisible());
                 c.botao(BotaoIgnorar)->click();
             });
         },
         5},
        {BotaoSim | BotaoNao, [](CaixaMensagem &c) { c.close(); }, 2},
        {BotaoAbortar, [](CaixaMensagem &c) { c.close(); }, 2},
        {BotaoSim | BotaoAjuda,  // help closes nothing
         [](CaixaMensagem &c) {
             c.botao(BotaoAjuda)->click();
             // Help is pressed first and the box must still be there 50 ms later; only then does
             // closing the frame give the expected 2.
             QTimer::singleShot(50, &c, [&c] {
                 EXPECT_TRUE(c.isVisible());
                 c.close();
             });
         },
         2},
    };
    int n = 0;
    for (const auto &caso : casos) {
        Operador<> operador(caso.acao);
        EXPECT_EQ(messageDlgVesk("Mensagem", 3, caso.botoes, 0, 99), caso.resultado) << n++;
    }
}

TEST_F(MessageBoxTest, VeskHelpChoosesTheDefaultAsThePlatformDoes) {
    // OK is the default even when Sim and Não are present, Sim when there is no OK, and Repetir
    // among the three buttons of the third case.
    const struct {
        std::uint16_t botoes;
        Botao padrao;
    } casos[] = {
        {BotaoSim | BotaoNao | BotaoOk, BotaoOk},
        {BotaoSim | BotaoNao, BotaoSim},
        {BotaoAbortar | BotaoRepetir | BotaoIgnorar, BotaoRepetir},
    };
    for (const auto &caso : casos) {
        Operador<> operador([&](CaixaMensagem &caixa) {
            EXPECT_EQ(caixa.defaultButton(), caixa.botao(caso.padrao));
            // Pressing the default button ties the two expectations together: the call must return
            // the modal result of that same button.
            caixa.defaultButton()->click();
        });
        EXPECT_EQ(messageDlgVeskHelp("Mensagem", 2, caso.botoes, 0), resultadoModal(caso.padrao));
    }
}

// The texts the countdown box shows, in order, and its answer.
struct Contado {
    QStringList textos;
    std::int32_t resultado = -1;
};

// Shows a countdown box and records its texts from outside. The observer's timer keeps firing
// inside the box's own event loop, while messageDlgTimmer blocks this function. The ticks last 20
// ms, so a count of 5 takes about a tenth of a second.
Contado contaAte(const QString &mensagem, std::int32_t segundos, bool contagem,
                 std::function<void(CaixaMensagem &)> acao = {}) {
    Contado contado;
    QTimer observador;
    observador.setInterval(0);
    const auto anota = [&](const QString &texto) {
        // The observer sees each text many times between two ticks, so only a change from the last
        // one is added.
        if (contado.textos.isEmpty() || contado.textos.last() != texto) contado.textos << texto;
    };
    QObject::connect(&observador, &QTimer::timeout, [&] {
        auto *caixa = qobject_cast<CaixaMensagem *>(QApplication::activeModalWidget());
        if (caixa == nullptr) return;
        anota(caixa->text());
        // The text is noted at each pass, but the connection and the action below must happen once
        // for a box; the property marks the one already handled.
        if (caixa->property("qxs_operada").toBool()) return;
        caixa->setProperty("qxs_operada", true);
        // The last text is set by the tick that closes the box.
        QObject::connect(caixa, &QDialog::finished, [&anota, caixa] { anota(caixa->text()); });
        if (acao) acao(*caixa);
    });
    // Has to run before the call below, which does not return until the box has closed.
    observador.start();
    contado.resultado = messageDlgTimmer(mensagem, 2, BotaoSim | BotaoNao, segundos, contagem, 1, 20ms);
    return contado;
}

TEST_F(MessageBoxTest, TheCountdownShowsTheSecondsLeftAndEndsWithCancel) {
    const Contado cinco = contaAte("Aguarde", 5, true);
    QStringList esperados;
    // Six texts are expected for a count of 5, because the 0 is shown too before the box closes.
    for (int restantes = 5; restantes >= 0; --restantes) esperados << textoContagem("Aguarde", restantes);
    EXPECT_EQ(cinco.textos, esperados);
    EXPECT_EQ(cinco.resultado, 2);  // cancel, though the box has no cancel button

    // A message that itself contains "#%#" must come out unchanged, with only the countdown line
    // added after it. The word stays plural for 1 as well.
    const Contado marcador = contaAte("a#%#b#%#1", 2, true);
    EXPECT_EQ(marcador.textos, QStringList({"a#%#b#%#1\n\rFecha em 2 segundos", "a#%#b#%#1\n\rFecha em 1 segundos",
                                            "a#%#b#%#1\n\rFecha em 0 segundos"}));

    // With nothing to count the box still ends with cancel, and its first text carries the number
    // as given, even -3. value(0) returns an empty string if no text was recorded, so the check
    // fails cleanly instead of reading past the list.
    for (const int segundos : {0, -3}) {
        const Contado zero = contaAte("Já", segundos, true);
        EXPECT_EQ(zero.resultado, 2);
        EXPECT_EQ(zero.textos.value(0), textoContagem("Já", segundos));
    }
}

TEST_F(MessageBoxTest, AButtonPressedBeforeTheEndAnswersAndStopsTheCount) {
    // 1000 ticks would take 20 seconds. The button is pressed as soon as the box is seen, so only
    // the first text is recorded.
    const Contado contado = contaAte("Aguarde", 1000, true, [](CaixaMensagem &c) { c.botao(BotaoSim)->click(); });
    EXPECT_EQ(contado.resultado, 6);
    EXPECT_EQ(contado.textos, QStringList{textoContagem("Aguarde", 1000)});
    // No box may be left among the windows once the call has returned, hidden or not.
    for (QWidget *janela : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CaixaMensagem *>(janela), nullptr);
}

TEST_F(MessageBoxTest, WithTheCountdownOffTheBoxIsThePlainOne) {
    const Contado contado = contaAte("Sem contagem", 1, false, [](CaixaMensagem &c) {
        EXPECT_EQ(c.defaultButton(), c.botao(BotaoNao));
        // With a count of 1 an active countdown would close the box after about 20 ms with result
        // 2. Waiting 150 ms, more than seven ticks, and then getting 7 from Não shows that none
        // was running.
        QTimer::singleShot(150, &c, [&c] { c.botao(BotaoNao)->click(); });  // many ticks of 20 ms
    });
    EXPECT_EQ(contado.resultado, 7);
    EXPECT_EQ(contado.textos, QStringList{"Sem contagem"});
}

TEST_F(MessageBoxTest, Screenshots) {
    // Saving an image doesn't create folders, so the path has to exist first.
    QDir().mkpath(QStringLiteral(QXS_SCREENSHOTS));
    const auto fotografa = [](const QString &nome) {
        // nome is captured by value because the returned action runs after fotografa has ended.
        return [nome](CaixaMensagem &c) {
            EXPECT_TRUE(c.grab().save(QStringLiteral(QXS_SCREENSHOTS "/") + nome));
            c.botao(BotaoSim)->click();
        };
    };
    {
        // The enclosing block ends this operator before the next box opens. Otherwise it could
        // mark the countdown box as handled before contaAte does, and the second picture would not
        // be taken.
        Operador<> operador(fotografa("ferrix01_confirmacao.png"));
        messageDlgVesk("Deseja gravar as alterações?", 3, BotaoSim | BotaoNao | BotaoCancelar, 0, 0);
    }
    contaAte("O sistema será fechado.", 30, true, fotografa("ferrix01_contagem.png"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(QXS_SCREENSHOTS "/ferrix01_confirmacao.png")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(QXS_SCREENSHOTS "/ferrix01_contagem.png")));
}

TEST_F(MessageBoxTest, NoWindowUnattendedOrFromAWorkerThread) {
    // Counts each box that opens and closes it, so an unexpected window fails the last check
    // instead of blocking the test.
    Operador<> operador([](CaixaMensagem &c) { c.close(); });
    defineDesassistido(true);
    std::int32_t resposta = -1;
    // With unattended mode on, the message goes to standard error with its title, and the answer
    // is Sim, 6.
    EXPECT_EQ(erroPadraoDe([&] { resposta = messageDlgVesk("Sem janela", 0, BotaoSim | BotaoNao, 0, 0); }),
              "Aviso: Sem janela\n");
    EXPECT_EQ(resposta, 6);
    // Switched off again before the thread part, so that the absence of a window there is due to
    // the thread alone. It also keeps the setting from reaching later tests.
    defineDesassistido(false);

    std::thread trabalhador([&] { resposta = messageDlgTimmer("Da thread", 2, BotaoOk, 5, true, 2); });
    trabalhador.join();
    // The answer is 2 although the box would only have OK, as at the end of a countdown. resposta
    // held 6 before, so the value must come from this call.
    EXPECT_EQ(resposta, 2);
    // Gives a window that the worker might have queued for this thread the chance to appear and be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(operador.vistas(), 0);
}

}  // namespace
}  // namespace qxs::utility::gui
