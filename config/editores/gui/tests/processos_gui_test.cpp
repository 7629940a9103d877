// The processes window offscreen over the real application server: choosing a process and a record in the
// grids, the tree and the field list that follow, the record's buttons and the free query, and its pictures.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "config/testing/respostas_roteirizadas.h"
#include "envio_fixture.h"
#include "frm_processos.h"
#include "janela_teste.h"
#include "qstring_printer.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"

namespace qxs::config {
namespace {

using services::ValorTexto;
using services::testing::Envio;
using services::testing::kProcesso;
using testing::RespostasRoteirizadas;

// Opens the window over two processes, A_OUTRO and the fixture's kProcesso, with records R1 and R2
// and a stored free query. The tests act through the controls, then check the module's sets, the
// other controls and the database.
class ProcessosJanela : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A_OUTRO', 'OUTRO')");
        registro("R1", "select ID, NOME from ORIGEM");
        registro("R2", "select ID from ORIGEM");
        mapeiaPadrao("R2");
        // RDB$DATABASE holds a single row in Firebird, so this query returns exactly one row with
        // a known text.
        executa("insert into QXS_PARAMETROS (ID, SQL_LIVRE_INTEGRADOR) values (1, :S)",
                {ValorTexto("S", "select 'texto' as CAMPO_BLOB from RDB$DATABASE")});
        modulo = criaModulo();
        janela = std::make_unique<TfrmProcessos>(*modulo);
        ASSERT_TRUE(testing::mostraJanela(*janela, 1000, 650));
    }
    template <class T>
    T *controle(const char *nome) {
        return testing::controle<T>(*janela, nome);
    }
    // Making a cell current moves the grid's set to that row, as a click would. Rows count from 0.
    void escolhe(const char *grade, int linha) {
        auto *g = controle<widgets::DataGrid>(grade);
        g->setCurrentIndex(g->model()->index(linha, 0));
    }
    // Pending events are handled before returning, so the new page is laid out when a test looks
    // at it or takes its picture.
    void aba(int indice) {
        controle<QTabWidget>("pgcProcessos")->setCurrentIndex(indice);
        QApplication::processEvents();
    }

    // The window keeps a reference to the module, so the module is declared first and destroyed
    // last.
    std::unique_ptr<services::TdmSvColExp> modulo;
    std::unique_ptr<TfrmProcessos> janela;
};

TEST_F(ProcessosJanela, ARecordChosenShowsItsTreeAndItsServicesFields) {
    EXPECT_EQ(janela->windowTitle(), "Manutenção Processos");
    EXPECT_EQ(controle<widgets::DataGrid>("grdProcesso")->model()->rowCount(), 2);
    // A_OUTRO takes row 0, so row 1 is kProcesso, the process that owns R1 and R2.
    escolhe("grdProcesso", 1);
    EXPECT_EQ(modulo->cdsProcesso.field("PROCESSO").asString(), kProcesso);
    EXPECT_EQ(controle<widgets::DataGrid>("grdRegistroProcesso")->model()->rowCount(), 2);
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_processos", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));

    aba(1);
    escolhe("grdRegistro", 1);
    EXPECT_EQ(modulo->cdsRegistro.field("NOME_REGISTRO").asString(), "R2");
    EXPECT_EQ(controle<QComboBox>("cbxWebService")->currentText(), "OrderService -> Teste");
    EXPECT_EQ(controle<widgets::DataMemo>("memSqlRegistro")->toPlainText(), "select ID from ORIGEM");
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_processos_registros", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));

    aba(2);
    auto *arvore = controle<QTreeWidget>("tvwCampos");
    ASSERT_EQ(arvore->topLevelItemCount(), 1);
    EXPECT_EQ(arvore->topLevelItem(0)->text(0), "MESSAGE");
    EXPECT_EQ(arvore->topLevelItem(0)->childCount(), 3);  // DTD, ORDER, FIM
    EXPECT_EQ(controle<QComboBox>("cbxCampoWS")->count(), 9);
    // A node chosen moves the mappings to its row.
    arvore->setCurrentItem(arvore->topLevelItem(0)->child(1));
    // Child 1 is ORDER, between DTD and FIM. Choosing it moves cdsCampo to the mapping of field 3,
    // and the combo and label must show that same row.
    EXPECT_EQ(modulo->cdsCampo.field("CODIGO_WS_CAMPO").asInteger(), 3);
    EXPECT_EQ(controle<QComboBox>("cbxCampoWS")->currentText(), "ORDER>ORDER");
    EXPECT_EQ(controle<QLabel>("lblCampoWS")->text(), "ORDER / ORDER (Único / Nodo)\n");
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_processos_campos", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));

    // The first record has no mappings: "Incluir Todos" maps the service's nine fields.
    aba(1);
    escolhe("grdRegistro", 0);
    aba(2);
    EXPECT_EQ(arvore->topLevelItemCount(), 0);
    controle<QPushButton>("btnTodos")->click();
    // Counted by a separate query, so the mappings must have reached the database and not just the
    // open set. The tree must then fill without the record being chosen again.
    EXPECT_EQ(linhas("select count(*) from QXS_CAMPOS_REGISTROS where NOME_REGISTRO = 'R1'"),
              QStringList({"9"}));
    EXPECT_EQ(arvore->topLevelItemCount(), 1);
}

// The password field is a plain line edit that stays empty, with a placeholder of asterisks.
// Typing puts the record into edit state, and the post stores the sealed value and empties the
// field again.
TEST_F(ProcessosJanela, TheSourcePasswordIsNeverShownAndATypedOneIsStoredSealed) {
    escolhe("grdProcesso", 1);
    aba(1);
    auto *senha = controle<QLineEdit>("edtSenha");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(senha->text().isEmpty());
    EXPECT_EQ(senha->placeholderText(), "********");
    senha->setFocus();
    // Sent as key events because setText does not emit textEdited and would not act like a user
    // typing.
    QTest::keyClicks(senha, "nova");
    EXPECT_EQ(modulo->cdsRegistro.state(), dataset::DataSetState::Edit);
    modulo->cdsRegistro.post();
    EXPECT_TRUE(senha->text().isEmpty());
    // Read from the table, since the field itself shows nothing; only the ENC: prefix is compared,
    // not the sealed text.
    const QString guardada = linhas("select SENHA from QXS_REGISTROS where NOME_REGISTRO = 'R1'").value(0);
    EXPECT_TRUE(guardada.startsWith("ENC:")) << guardada.toStdString();
    // Another record's password is untouched.
    EXPECT_EQ(linhas("select SENHA from QXS_REGISTROS where NOME_REGISTRO = 'R2'"), QStringList({"x"}));
}

// Follows two ways into QXS_COMANDO: "Testar" queues a complement typed by the user, and a double
// click on the listener's query queues those it finds in FILA.
TEST_F(ProcessosJanela, TestarAndTheListenerPassFromTheRecordsControls) {
    executa("create table FILA (ID integer, FLAG char(1))");
    executa("insert into FILA values (7, 'N')");
    // The listener's query returns 7 as COMPLEMENTO while the flag is N; the update takes that
    // value as its parameter and sets the flag to S.
    executa("update QXS_REGISTROS set SQL_LISTENER = :L, SQL_LISTENER_UPDATE = :U where NOME_REGISTRO = 'R1'",
            {ValorTexto("L", "select ID as COMPLEMENTO from FILA where FLAG = 'N'"),
             ValorTexto("U", "update FILA set FLAG = 'S' where ID = :COMPLEMENTO")});
    // The sender answers while the pass waits.
    modulo->Escuta.pausa = [this](std::chrono::milliseconds) {
        // Replaces the real wait. The update has no filter by complement, so the command left by
        // "Testar" is answered too: 5 goes from null to S along with 7.
        executa("update QXS_COMANDO set STATUS = 'S' where STATUS is null");
    };
    escolhe("grdProcesso", 1);
    aba(1);
    escolhe("grdRegistro", 0);
    // The listener's queries were written straight to the table after the window had read the
    // record, so the set is reopened to load them.
    modulo->cdsRegistro.close();
    modulo->cdsRegistro.open();
    {
        // The scripted answers live only in this block: first Sim to the question, then 5 as the
        // complement.
        RespostasRoteirizadas respostas;
        respostas.mensagem("Testar via QXS_COMANDO?", utility::BotaoSim)
            .texto("Complemento", QStringLiteral("5"));
        controle<QPushButton>("btnTestar")->click();
    }
    // "Testar" only queues the command, so its status is still null here.
    EXPECT_EQ(linhas("select COMPLEMENTO_SQL, NUMERO_DN, STATUS from QXS_COMANDO"),
              QStringList({"5|" + services::testing::kDealer + "|null"}));

    controle<QTabWidget>("pgcRegistro")->setCurrentIndex(1);
    auto *memo = controle<widgets::DataMemo>("DBMemo5");
    EXPECT_EQ(memo->toPlainText(), "select ID as COMPLEMENTO from FILA where FLAG = 'N'");
    // The click goes to the viewport because that is the widget which receives mouse events in a
    // scroll area.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(linhas("select COMPLEMENTO_SQL, STATUS from QXS_COMANDO order by ID"),
              QStringList({"5|S", "7|S"}));
    // The flag shows that the listener's update ran for the row it had found, 7.
    EXPECT_EQ(linhas("select FLAG from FILA"), QStringList({"S"}));
}

TEST_F(ProcessosJanela, TheRecordsConnectionTestAndTheFreeQuery) {
    escolhe("grdProcesso", 1);
    {
        RespostasRoteirizadas respostas;
        respostas.mensagem("Conexão Ok!");
        controle<QPushButton>("btnTeste")->click();
    }
    aba(3);
    controle<QTabWidget>("pgcAuxiliares")->setCurrentIndex(2);
    controle<QPushButton>("btnOpenI")->click();
    // Opening the free query also copies the text of CAMPO_BLOB to the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), "texto");
    EXPECT_EQ(controle<widgets::DataGrid>("grdLivre")->model()->rowCount(), 1);
    EXPECT_TRUE(controle<QLabel>("lblTempo")->text().startsWith("Tempo de execução: "));
    auto *abrir = controle<QPushButton>("btnAFSAPEnvio");
    abrir->click();
    EXPECT_EQ(abrir->text(), "Fechar Envio");
    EXPECT_TRUE(modulo->cdsSAPEnvio.isActive());
    // Clearing the staging table also closes its set, so the button returns to "Abrir Envio"
    // without being clicked again.
    controle<QPushButton>("btnLimpaSAPEnvio")->click();
    EXPECT_EQ(abrir->text(), "Abrir Envio");
    EXPECT_FALSE(modulo->cdsSAPEnvio.isActive());
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_processos_sql_livre", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    // The free query's buttons are named "Open" and "ExecSQL" by the form itself: no check of English texts here.

    // An open the server refuses is shown; the window goes on.
    executa("drop table QXS_RETORNO");
    RespostasRoteirizadas respostas;
    // The empty beginning matches any message, since the wording comes from the server; the checks
    // below look at the dialog's kind and the table's name.
    respostas.mensagemComecando("");
    controle<QPushButton>("btnAFSAPRetorno")->click();
    EXPECT_EQ(respostas.vistos().first().tipoDialogo, utility::TipoDialogo::Erro);
    EXPECT_TRUE(respostas.vistos().first().texto.contains("QXS_RETORNO", Qt::CaseInsensitive))
        << respostas.textos().join('|').toStdString();
    // After a refused open the caption must still offer to open, not to close.
    EXPECT_EQ(controle<QPushButton>("btnAFSAPRetorno")->text(), "Abrir Retorno");
}

}  // namespace
}  // namespace qxs::config
