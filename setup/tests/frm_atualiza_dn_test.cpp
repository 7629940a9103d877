// Renovo's window: the run with its button, the phase and file texts of its bars, an error shown in a
// warning while the log keeps it, and its input box in Portuguese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "qstring_printer.h"
#include "rtl/codepage.h"
#include "setup/frm_atualiza_dn.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

// The picture's name: the program's font, or a display's larger one.
QString tela(const QString &nome, int pontos) {
    // Zero means the program's own font and keeps the bare name; 12 turns "renovo" into
    // "renovo_12pt", so the two pictures do not overwrite each other.
    return pontos ? nome + QStringLiteral("_%1pt").arg(pontos) : nome;
}

// With the programs' font, and with the larger font of a display such as the VNC server's (12 points).
constexpr int kFontes[] = {0, 12};

TEST(TfrmAtualizaDN, AMissingConnectionFileIsShownLoggedAndTheWindowComesBack) {
    for (const int pontos : kFontes) {
        SCOPED_TRACE(pontos);
        // Set before the window is created, so that its widgets are built and laid out with this
        // font.
        const qxs::testing::ApplicationFont fonte(pontos);
        qxs::testing::TempDir pasta;
        QStringList dialogos;
        // Takes the place of the real dialogs, recording each text and answering OK at once. A
        // real modal dialog would block the test inside the click.
        const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
            dialogos << d.texto;
            return utility::BotaoOk;
        });
        // The braces stand for a parsed command line: no automatic run, dealer 01234. The folder
        // is left empty, so the run stops at the missing conexao.dat.
        AtualizacaoDN execucao(pasta.path(), {false, "01234"});
        TfrmAtualizaDN janela(execucao);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        EXPECT_EQ(janela.windowTitle(), "Instalação / Atualização Integração ZK (DN)");
        auto *btnExecuta = janela.findChild<QPushButton *>("btnExecuta");
        // findChild looks up the object name and gives null when none matches, so this has to stop
        // the test before the pointer is used.
        ASSERT_NE(btnExecuta, nullptr);
        EXPECT_EQ(btnExecuta->text(), "Instalar/Atualizar");
        ASSERT_NE(janela.findChild<QProgressBar *>("pbAndamentoArquivo"), nullptr);

        // The run takes place inside the click, so the dialog, the bars and the log can be checked
        // right after it without waiting.
        QTest::mouseClick(btnExecuta, Qt::LeftButton);
        const QString erro = "Arquivo \r\n[" + pasta.file("conexao.dat") + "]\r\nnão foi localizado.";
        ASSERT_EQ(dialogos.size(), 1);
        // The dialog puts the general failure text before the error, while the log line checked
        // below ends with the error alone after its " : " separator.
        EXPECT_EQ(dialogos[0], kFalhasInstalacao + "\r\n" + erro);
        EXPECT_EQ(janela.findChild<QProgressBar *>("pbAndamentoGeral")->format(), kFalhasInstalacao);
        EXPECT_TRUE(janela.isEnabled());
        QFile log(pasta.file("LogRenovo.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log is written in the Windows Latin-1 code page, so its bytes are decoded before
        // being compared with a text that has accents.
        EXPECT_TRUE(
            rtl::fromCodePage(log.readAll(), rtl::kCodePageWindowsLatin1).endsWith(" : " + erro + "\r\n"));
        EXPECT_FALSE(qxs::testing::saveScreenshot(tela("renovo", pontos), janela).isEmpty());
        EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
        EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
        EXPECT_TRUE(qxs::testing::noClippedText(janela));
    }
}

// Each text a run gives the bars, the longest ones (the package's copy, a file of a long name) included, is
// shown whole at the window's own size.
TEST(TfrmAtualizaDN, EveryTextOfARunIsShownWholeInTheBars) {
    struct Caso {
        bool geral;  // the general bar (phases) or the file bar
        QString texto;
    };
    const Caso casos[] = {
        {true, QStringLiteral("Copiando os arquivos para a pasta de atualização da Zelbox")},
        {true, QStringLiteral("Parando os serviços de integração")},
        {true, QStringLiteral("Iniciando os serviços de integração")},
        {true, kSucesso},
        {true, kFalhasInstalacao},
        {false, QStringLiteral("Copiando o arquivo Envidor.exe")},
        {false, QStringLiteral("Copiando arquivo dbexpoda40.dll")},
        {false, QStringLiteral("Copiando o arquivo QxCQorvOuvexIntegracaoDN01.dll")},
    };
    for (const int pontos : kFontes) {
        SCOPED_TRACE(pontos);
        const qxs::testing::ApplicationFont fonte(pontos);
        qxs::testing::TempDir pasta;
        AtualizacaoDN execucao(pasta.path(), {false, "01234"});
        TfrmAtualizaDN janela(execucao);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        const auto *geral = janela.findChild<QProgressBar *>("pbAndamentoGeral");
        const auto *arquivo = janela.findChild<QProgressBar *>("pbAndamentoArquivo");
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.texto.toStdString());
            // Signals are public members in Qt, so the test emits them itself and exercises the
            // window's connections without performing a run.
            if (caso.geral)
                emit execucao.fase(caso.texto);
            else
                emit execucao.arquivoAtual(caso.texto);
            // text() is the string the bar paints: the format with its placeholders filled in, and
            // empty when the value lies below the minimum. Equality therefore also needs the
            // window to have given the bar a usable range and value.
            EXPECT_EQ((caso.geral ? geral : arquivo)->text(), caso.texto);
            EXPECT_TRUE(qxs::testing::noClippedText(janela));
        }
        // The loop ends with the failure text in the general bar. The long package phase is put
        // back for the picture, beside the long file name still shown in the other bar.
        emit execucao.fase(casos[0].texto);
        EXPECT_FALSE(qxs::testing::saveScreenshot(tela("renovo_textos", pontos), janela).isEmpty());
    }
}

// Both input boxes of a run, the web server's address with its default in the field.
TEST(TfrmAtualizaDN, TheInputBoxesOfARunAskInPortugueseAndShowTheirTextsWhole) {
    struct Caso {
        QString titulo, rotulo, padrao, tela;
    };
    const Caso casos[] = {
        {"Informe o número DN da revenda", "Número DN", {}, "renovo_numero_dn"},
        {"Confirme o endereço do servidor web", "Endereço o servidor web da rede do banco de dados",
         "http://servidor-aplicacao.revenda.local:8080/QorvDms/Colektra.dll", "renovo_endereco_web"},
    };
    for (const int pontos : kFontes) {
        SCOPED_TRACE(pontos);
        const qxs::testing::ApplicationFont fonte(pontos);
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.titulo.toStdString());
            qxs::testing::TempDir pasta;
            AtualizacaoDN execucao(pasta.path(), {false, {}});
            TfrmAtualizaDN janela(execucao);
            janela.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
            bool visto = false;
            // Queued before the question is asked, because pergunta blocks until its box closes.
            // The timer fires in the box's own event loop, when the box is the active modal
            // widget.
            QTimer::singleShot(0, &janela, [&] {
                auto *caixa = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                // Inside the lambda a failed assertion leaves only the lambda, not the test; visto
                // stays false and is checked after the call.
                ASSERT_NE(caixa, nullptr);
                EXPECT_EQ(caixa->windowTitle(), caso.titulo);
                EXPECT_EQ(caixa->textValue(), caso.padrao);
                EXPECT_TRUE(qxs::testing::noEnglishButtons(*caixa));
                EXPECT_TRUE(qxs::testing::noClippedText(*caixa));
                EXPECT_FALSE(qxs::testing::saveScreenshot(tela(caso.tela, pontos), *caixa).isEmpty());
                visto = true;
                // Closing the box by rejection is what lets pergunta return. The answer is nullopt
                // and not the default text, so a caller can tell a cancelled question from an
                // accepted one.
                caixa->reject();
            });
            EXPECT_EQ(execucao.pergunta(caso.titulo, caso.rotulo, caso.padrao), std::nullopt);
            EXPECT_TRUE(visto);
        }
    }
}

}  // namespace
}  // namespace qxs::setup
