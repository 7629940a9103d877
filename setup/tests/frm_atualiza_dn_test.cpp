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

TEST(TfrmAtualizaDN, AMissingConnectionFileIsShownLoggedAndTheWindowComesBack) {
    qxs::testing::TempDir pasta;
    QStringList dialogos;
    const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    });
    AtualizacaoDN execucao(pasta.path(), {false, "01234"});
    TfrmAtualizaDN janela(execucao);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.windowTitle(), "Instalação / Atualização Integração ZK (DN)");
    auto *btnExecuta = janela.findChild<QPushButton *>("btnExecuta");
    ASSERT_NE(btnExecuta, nullptr);
    EXPECT_EQ(btnExecuta->text(), "Instalar/Atualizar");
    ASSERT_NE(janela.findChild<QProgressBar *>("pbAndamentoArquivo"), nullptr);

    QTest::mouseClick(btnExecuta, Qt::LeftButton);
    const QString erro = "Arquivo \r\n[" + pasta.file("conexao.dat") + "]\r\nnão foi localizado.";
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_EQ(dialogos[0], kFalhasInstalacao + "\r\n" + erro);
    EXPECT_EQ(janela.findChild<QProgressBar *>("pbAndamentoGeral")->format(), kFalhasInstalacao);
    EXPECT_TRUE(janela.isEnabled());
    QFile log(pasta.file("LogRenovo.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtl::fromCodePage(log.readAll(), rtl::kCodePageWindowsLatin1).endsWith(" : " + erro + "\r\n"));
    EXPECT_FALSE(qxs::testing::saveScreenshot("renovo", janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
}

TEST(TfrmAtualizaDN, TheInputBoxOfARunAsksInPortuguese) {
    qxs::testing::TempDir pasta;
    AtualizacaoDN execucao(pasta.path(), {false, {}});
    TfrmAtualizaDN janela(execucao);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    bool visto = false;
    QTimer::singleShot(0, &janela, [&visto] {
        auto *caixa = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(caixa->windowTitle(), "Informe o número DN da revenda");
        EXPECT_TRUE(qxs::testing::noEnglishButtons(*caixa));
        EXPECT_FALSE(qxs::testing::saveScreenshot("renovo_numero_dn", *caixa).isEmpty());
        visto = true;
        caixa->reject();
    });
    EXPECT_EQ(execucao.pergunta("Informe o número DN da revenda", "Número DN", {}), std::nullopt);
    EXPECT_TRUE(visto);
}

}  // namespace
}  // namespace qxs::setup
