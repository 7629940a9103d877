// The form "Importação/Exportação da configuração" offscreen against the application server: "Expressa"
// forcing "Não", the empty path, the file chooser, an export and an import run with their progress lines.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"
#include "config_script/exporta_configuracao.h"
#include "config_script/importa_configuracao.h"
#include "config_script_gui/frm_exp_imp_conf.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

// Each test gets its own server, temporary folder and visible form, and drives the form through
// object names and button texts, as a user would see them.
class FormularioExpImp : public ::testing::Test {
protected:
    // The fatal assertions stop the test early when the server is not ready or the window never
    // appears, since nothing after that could work.
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        formulario = std::make_unique<TfrmExpImpConf>(base.conexao);
        formulario->resize(640, 520);
        formulario->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(formulario.get()));
    }
    // The expectation is not fatal: an unknown name is recorded as a failure and null goes back to
    // the caller.
    template <typename T>
    T *filho(const QString &nome) {
        T *w = formulario->findChild<T *>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        return w;
    }
    // The search starts at the named group box, so a text is matched only among that group's own
    // buttons.
    QRadioButton *opcao(const char *grupo, const QString &texto) {
        for (QRadioButton *b : formulario->findChild<QWidget *>(QLatin1String(grupo))->findChildren<QRadioButton *>())
            if (b->text() == texto) return b;
        ADD_FAILURE() << texto.toStdString();
        return nullptr;
    }
    QStringList lista() {
        QStringList linhas;
        auto *l = filho<QListWidget>("lstExecucao");
        for (int i = 0; i < l->count(); ++i) linhas.append(l->item(i)->text());
        return linhas;
    }

    // Members are destroyed in reverse order, so the form, whose logic keeps a reference to
    // base.conexao, goes before the server.
    testing::ServidorAjustor base;
    qxs::testing::TempDir pasta;
    std::unique_ptr<TfrmExpImpConf> formulario;
};

TEST_F(FormularioExpImp, ExpressForcesNoDeleteAndAnEmptyPathIsAsked) {
    testing::RespostasRoteirizadas respostas;
    respostas.mensagem(kInformeArquivo);
    // "Sim" is chosen first because the form starts at "Não"; otherwise the later check would pass
    // even if the express tick changed nothing.
    opcao("rgpLimpaBase", "Sim")->setChecked(true);
    filho<QCheckBox>("ckbExpressa")->click();
    EXPECT_TRUE(filho<QCheckBox>("ckbExpressa")->isChecked());
    EXPECT_TRUE(opcao("rgpLimpaBase", "Não")->isChecked());
    QTest::mouseClick(filho<QPushButton>("btnExecuta"), Qt::LeftButton);
    // The empty path ends the run before a progress line is reported.
    EXPECT_TRUE(lista().isEmpty());
}

TEST_F(FormularioExpImp, AnExportAndAnImportRunWithTheirProgressLines) {
    // One row in the table makes the expected count in the progress lines exactly 1.
    ASSERT_TRUE(base.executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')"));
    const QString arquivo = pasta.file(QStringLiteral("conf.sql"));
    {
        testing::RespostasRoteirizadas respostas;
        // The scripted chooser checks the filter it is offered and answers with the temporary
        // path, which must then show up in the edit field.
        respostas.janela(kJanelaSalvaArquivo, [&arquivo](JanelaModal &janela) {
            EXPECT_EQ(janela.textos.value(0), kFiltroScript);
            return RespostaModal{true, arquivo, 0};
        });
        respostas.mensagem(kExportacaoSucesso);
        QTest::mouseClick(filho<QToolButton>("SpeedButton1"), Qt::LeftButton);
        EXPECT_EQ(filho<QLineEdit>("edtArquivo")->text(), arquivo);
        QTest::mouseClick(filho<QPushButton>("btnExecuta"), Qt::LeftButton);
    }
    // Only the first two lines are compared: QXS_PROCESSOS is exported first, and the lines for
    // the other tables follow it.
    EXPECT_EQ(lista().mid(0, 2), (QStringList{"Exportando a tabela QXS_PROCESSOS", "1 registros exportados"}));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_FALSE(qxs::testing::saveScreenshot(QStringLiteral("ajustor_exp_imp_conf"), *formulario).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*formulario));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*formulario));

    // Changing the description after the export lets the last check tell a real import from one
    // that left the table alone.
    ASSERT_TRUE(base.executa("update QXS_PROCESSOS set DES_PROCESSO = 'Mudada'"));
    {
        testing::RespostasRoteirizadas respostas;
        respostas.mensagem(kConfirmaImportacao, utility::BotaoSim).mensagem(kImportacaoSucesso);
        // The path is not entered again; the edit field still holds the file just exported.
        opcao("rgpProcesso", "Importação")->setChecked(true);
        QTest::mouseClick(filho<QPushButton>("btnExecuta"), Qt::LeftButton);
    }
    EXPECT_EQ(lista().mid(0, 2), (QStringList{"Importando a tabela QXS_PROCESSOS", "1 registros importados"}));
    // The delete choice is still "Não", so the old text returns because the existing row is
    // updated by its key, not because the table was emptied first.
    EXPECT_EQ(base.linhas("select DES_PROCESSO from QXS_PROCESSOS"), QStringList{"Ordem"});
}

}  // namespace
}  // namespace qxs::config
