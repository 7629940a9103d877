// Semeio's window with an operator: the connection's caption and panel, the import's confirmation asked
// (and refused, so nothing is imported), and the progress list after a confirmed import.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "client/conexao_qxszk.h"
#include "config_script/importa_configuracao.h"
#include "mestrio_fixture.h"
#include "qstring_printer.h"
#include "setup/frm_semeio.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "testsupport/temp_dir.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

// Runs the import window against a test server and reads its caption, panel, progress list and
// dialogs. The seed is loaded from the path in QXS_SEED, with empty bytes if it cannot be opened.
// The tests write the connection files first, then build the run; FormShow connects, mostraConexao
// copies the outcome to the window, and btnExecutaClick performs the import. A temporary presenter
// answers the dialogs, so none of them waits for a person.
QByteArray semente() {
    QFile f(QStringLiteral(QXS_SEED));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TfrmSemeio, TheOperatorConfirmsTheImportAndSeesItsProgress) {
    server::testing::ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
    qxs::testing::TempDir pasta;
    pasta.write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" + QByteArray::number(servidor.porta()) + "\r\n");
    pasta.write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
    // One answer is taken per confirmation: No for the first click, Yes for the second. takeFirst
    // needs a non-empty list, so a third confirmation would break the test.
    QList<utility::Botao> respostas{utility::BotaoNao, utility::BotaoSim};
    QStringList dialogos;
    const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.tipo == utility::TipoDialogo::Confirmacao ? respostas.takeFirst() : utility::BotaoOk;
    });

    // A lower-case s does not switch on automatic mode, since LeLinhaComando accepts only the
    // capital S as the value. The confirmation is therefore still asked.
    ImportacaoSemente execucao(pasta.path(), LeLinhaComando({"/AUT=s"}), semente());
    TfrmSemeio janela(execucao);
    // Has to come before mostraConexao, which shows the state of the connection that this call
    // tried to open.
    ASSERT_TRUE(execucao.FormShow());
    janela.mostraConexao();
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.windowTitle(), "Semeio - Conectado");
    EXPECT_TRUE(janela.PnlCabecalho->text().startsWith("Banco -> [127.0.0.1/")) << janela.PnlCabecalho->text().toStdString();
    EXPECT_EQ(janela.btnExecuta->text(), "Executar");

    // Refused: nothing imported.
    EXPECT_FALSE(janela.btnExecutaClick());
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_EQ(dialogos[0], config::kConfirmaImportacao);
    // An empty list shows that the refusal came before the first import step.
    EXPECT_EQ(janela.lstExecucao->count(), 0);

    // Confirmed: the progress lines, the success dialog.
    dialogos.clear();
    EXPECT_TRUE(janela.btnExecutaClick());
    // The order matters too: the question first, the success message last, with no other dialog
    // between them.
    EXPECT_EQ(dialogos, (QStringList{config::kConfirmaImportacao, config::kImportacaoSucesso}));
    QStringList lista;
    for (int i = 0; i < janela.lstExecucao->count(); ++i) lista << janela.lstExecucao->item(i)->text();
    EXPECT_TRUE(lista.contains("Importando a tabela QXS_PROCESSOS")) << lista.join('\n').toStdString();
    EXPECT_TRUE(lista.contains("Importando Triggers")) << lista.join('\n').toStdString();
    EXPECT_FALSE(qxs::testing::saveScreenshot("semeio", janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
}

// A server that does not answer: the caption says so and the window stays, with the connection's error shown.
TEST(TfrmSemeio, AServerThatDoesNotAnswerLeavesTheWindowDisconnected) {
    qxs::testing::TempDir pasta;
    // Port 1 is one where no server is expected to listen, so the connection attempt fails.
    // FormShow still returns true, because a failed connection is no reason to close the window.
    pasta.write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:1\r\n");
    QStringList dialogos;
    const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    });
    ImportacaoSemente execucao(pasta.path(), {}, semente());
    TfrmSemeio janela(execucao);
    ASSERT_TRUE(execucao.FormShow());
    janela.mostraConexao();
    EXPECT_EQ(janela.windowTitle(), "Semeio - Desconectado");
    // The panel shows the host without its port, and the part after the slash stays empty when
    // there is no connection.
    EXPECT_EQ(janela.PnlCabecalho->text(), "Banco -> [127.0.0.1/]");
    EXPECT_EQ(dialogos.size(), 1);
}

// An error outside the import (here the seed cannot be written, its folder gone) is shown with its class.
TEST(TfrmSemeio, AnErrorOutsideTheImportIsShownWithItsClass) {
    server::testing::ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
    // Held by pointer so that the folder can be deleted in mid-test; its path is copied first, as
    // the expected message needs it after the deletion.
    auto pasta = std::make_unique<qxs::testing::TempDir>();
    const QString caminho = pasta->path();
    pasta->write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" + QByteArray::number(servidor.porta()) + "\r\n");
    pasta->write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
    QStringList dialogos;
    const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    });
    ImportacaoSemente execucao(caminho, {}, semente());
    ASSERT_TRUE(execucao.FormShow());
    // Deleted only after FormShow has used the connection files. The server is still reachable, so
    // the error that follows comes from writing the seed.
    pasta.reset();
    EXPECT_FALSE(execucao.btnExecutaClick());
    // A single dialog means that the write fails before the import's confirmation is asked.
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao atualização a integração ZK!\r\nException runtime_error - " + caminho + "/ScriptZK"))
        << dialogos[0].toStdString();
}

}  // namespace
}  // namespace qxs::setup
