// The send-queue view and the monitor view against the application server: the table from the fixed list,
// the search's filters, "Gravar" and "Cancelar", a row changed by another connection, and the monitor's
// stored status, deletion and reload.

#include "config/mnt_registros.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

using services::testing::Envio;

class MntRegistros : public Envio {
protected:
    // Runs the base set-up first because the inserts need its database. A fatal failure there
    // returns from the base method only, so it has to be checked here before going on.
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        // The values sit on the edges the filters must respect. Contacts 501 and 502 begin with 50
        // while 5100 does not, ids 1 and 14 share a first digit, and rows 3 and 14 lie at midnight
        // and one second past it.
        for (const auto &[id, contato, data] :
             {std::tuple{1, 501, "2024-03-01 00:00:00"}, std::tuple{2, 502, "2024-03-01 18:30:00"},
              std::tuple{3, 5100, "2024-03-02 00:00:00"}, std::tuple{14, 600, "2024-03-02 00:00:01"}})
            executa(QStringLiteral(
                        "insert into QXS_WARRANTY_ENV (ID_ORDENV, ORDER_ITEM_ID, CONTATO, DTA_CONTATO, "
                        "ENVIADO) values (%1, 1, %2, '%3', 'S')")
                        .arg(id)
                        .arg(contato)
                        .arg(QString::fromLatin1(data)));
        // Entry 1 of the list stands for QXS_WARRANTY_ENV, the table just filled; without a chosen
        // entry the search refuses to run.
        logica.cbxTabelaClick(1);
    }
    // Returns the ids found, sorted as text, so 14 comes before 2 in the expected lists.
    QStringList ids(const FiltroFila &filtro) {
        QStringList achados;
        EXPECT_TRUE(logica.btnProcurarClick(filtro));
        for (logica.cdsPvCadastro->first(); !logica.cdsPvCadastro->eof(); logica.cdsPvCadastro->next())
            achados << logica.cdsPvCadastro->field("ID_ORDENV").asString();
        achados.sort();
        return achados;
    }
    // Leaves a posted but unsaved edit, which "Gravar" then stores or "Cancelar" drops. Being
    // fatal, the ASSERT ends this helper when the row is not listed, but the calling test goes on.
    void editaEnviado(int id, const QString &valor) {
        ASSERT_TRUE(logica.cdsPvCadastro->locate("ID_ORDENV", db::Value(qint64(id))));
        logica.cdsPvCadastro->edit();
        logica.cdsPvCadastro->field("ENVIADO").setAsString(valor);
        logica.cdsPvCadastro->post();
    }

    MntRegistrosLogica logica{conexao};
    QStringList dialogos;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.padrao;
    }};
};

TEST_F(MntRegistros, TheTableComesOnlyFromTheFixedList) {
    EXPECT_EQ(entradasTabelaFila(), (QStringList{"Vantel / Travena / Mirok", "Pelq/2   -> ProcessOrder",
                                                 "Pelq/2   -> ProcessOrder/SetClaimStatus"}));
    EXPECT_EQ(tabelaDaEntrada(0), "QXS_ORDER_ENV");
    EXPECT_EQ(tabelaDaEntrada(2), "QXS_WARRANTY_DELSET");
    // A new object is needed because the fixture's own already has a table chosen. The list has
    // entries 0 to 2, so -1 and 3 are the nearest values outside it and must leave the search
    // disabled.
    MntRegistrosLogica nova(conexao);
    for (int fora : {-1, 3}) {
        nova.cbxTabelaClick(fora);
        EXPECT_FALSE(nova.podeProcurar());
        EXPECT_FALSE(nova.btnProcurarClick({}));
    }
    EXPECT_TRUE(logica.podeProcurar());
}

TEST_F(MntRegistros, TheSearchFiltersByPeriodContactAndIdAsTyped) {
    const struct {
        const char *nome;
        FiltroFila filtro;
        QStringList esperados;
    } casos[] = {
        {"todos", {}, {"1", "14", "2", "3"}},
        {"1 a 1 inclui 00:00:00 do dia 2",
         {.dataInicial = QDate(2024, 3, 1), .dataFinal = QDate(2024, 3, 1)},
         {"1", "2", "3"}},
        {"contato", {.contato = "50"}, {"1", "2"}},
        {"contato com % literal", {.contato = "5%"}, {}},
        {"id", {.idRegistro = "1"}, {"1", "14"}},
        {"período e id",
         {.dataInicial = QDate(2024, 3, 2), .dataFinal = QDate(2024, 3, 2), .idRegistro = "1"},
         {"14"}},
    };
    // For the period 1 to 1 March, row 3 at the next midnight is included and row 14, one second
    // later, is not. For 2 March with id 1, rows 3 and 14 are in the period but only 14 begins
    // with 1.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(ids(caso.filtro), caso.esperados);
    }
    // The grid's columns are the table's.
    EXPECT_TRUE(logica.cdsPvCadastro->findField("ORDER_ITEM_ID").has_value());
}

TEST_F(MntRegistros, GravarStoresTheEditsAndSaysWhenThereAreNone) {
    ASSERT_TRUE(logica.btnProcurarClick({}));
    // With nothing edited, saving returns false and says so instead of reporting success.
    EXPECT_FALSE(logica.btnGravarClick());
    EXPECT_EQ(dialogos, QStringList{kNenhumRegistroGravar});
    dialogos.clear();
    editaEnviado(2, "N");
    EXPECT_TRUE(logica.btnGravarClick());
    EXPECT_EQ(dialogos, QStringList{kRegistrosSalvos});
    EXPECT_EQ(linhas("select ID_ORDENV, ENVIADO from QXS_WARRANTY_ENV order by ID_ORDENV"),
              (QStringList{"1|S", "2|N", "3|S", "14|S"}));
}

TEST_F(MntRegistros, ARowChangedElsewhereIsRefusedAndTheEditsStay) {
    ASSERT_TRUE(logica.btnProcurarClick({}));
    editaEnviado(2, "N");
    // The listener marks the row meanwhile.
    executa("update QXS_WARRANTY_ENV set ENVIADO = 'X' where ID_ORDENV = 2");
    // Row 2 was read as S and now holds X, so saving must be refused; otherwise N would silently
    // replace the other connection's value.
    EXPECT_FALSE(logica.btnGravarClick());
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith(kErroSalvarRegistros +
                                       "Registro não encontrado ou alterado por outro usuário"))
        << dialogos[0].toStdString();
    EXPECT_EQ(linhas("select ENVIADO from QXS_WARRANTY_ENV where ID_ORDENV = 2"), QStringList{"X"});
    // The edit survives the refusal and is still pending with its value N, so the user loses
    // nothing typed.
    EXPECT_EQ(logica.cdsPvCadastro->changeCount(), 1);
    ASSERT_TRUE(logica.cdsPvCadastro->locate("ID_ORDENV", db::Value(qint64(2))));
    EXPECT_EQ(logica.cdsPvCadastro->field("ENVIADO").asString(), "N");

    // "Cancelar" drops the edit and shows what is stored.
    EXPECT_TRUE(logica.btnCancelarClick());
    EXPECT_EQ(logica.cdsPvCadastro->changeCount(), 0);
    ASSERT_TRUE(logica.cdsPvCadastro->locate("ID_ORDENV", db::Value(qint64(2))));
    EXPECT_EQ(logica.cdsPvCadastro->field("ENVIADO").asString(), "X");
}

TEST_F(MntRegistros, CancelarRestoresTheStoredValuesOfTheSameSearch) {
    ASSERT_TRUE(logica.btnProcurarClick({.contato = "50"}));
    editaEnviado(1, "N");
    EXPECT_TRUE(logica.btnCancelarClick());
    // Two of the four rows, so cancelling repeats the search with its contact filter instead of
    // loading the whole table.
    EXPECT_EQ(logica.cdsPvCadastro->recordCount(), 2);
    ASSERT_TRUE(logica.cdsPvCadastro->locate("ID_ORDENV", db::Value(qint64(1))));
    EXPECT_EQ(logica.cdsPvCadastro->field("ENVIADO").asString(), "S");
    EXPECT_EQ(linhas("select ENVIADO from QXS_WARRANTY_ENV where ID_ORDENV = 1"), QStringList{"S"});
}

TEST_F(MntRegistros, TheMonitorShowsTheStoredStatusDeletesAtOnceAndReloads) {
    // The status is five hours old but must still be shown as the stored A, not as something
    // worked out from its age. The row is inserted first and expected second in the list.
    executa(
        "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS) values "
        "('00002', 'Envidor', 'velho', dateadd(-5 hour to current_timestamp), 'A')");
    executa(
        "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS) values "
        "('00001', 'Escutor', 'parado', current_timestamp, 'P')");
    MntMonitorLogica monitor(conexao);
    ASSERT_TRUE(monitor.CarregaMonitor());
    dataset::ClientDataSet &cds = *monitor.cdsPvMonitor;
    ASSERT_EQ(cds.recordCount(), 2);
    cds.first();
    EXPECT_EQ(cds.field("NUMERO_DN").asString(), "00001");
    cds.next();
    EXPECT_EQ(cds.field("STATUS").asString(), "A");

    // The current row is 00002. Unlike the queue view, the monitor has no separate save step: the
    // row is gone from the table right after this call.
    cds.deleteRecord();
    EXPECT_EQ(linhas("select NUMERO_DN from QXS_MONITOR"), QStringList{"00001"});
    executa("insert into QXS_MONITOR (NUMERO_DN, SERVICO, STATUS) values ('00003', 'Envidor', 'A')");
    // The row added through the other path appears after loading again, which brings the list from
    // one row back to two.
    ASSERT_TRUE(monitor.CarregaMonitor());
    EXPECT_EQ(monitor.cdsPvMonitor->recordCount(), 2);

    // A refused deletion comes back with the server's text.
    executa("create exception QXS_TESTE_RECUSA 'monitor travado'");
    // Refuses every deletion in QXS_MONITOR, so the next one fails on the server after the dataset
    // has already taken the row out.
    executa(
        "create trigger QXS_TESTE_TRAVA for QXS_MONITOR before delete as begin exception QXS_TESTE_RECUSA; "
        "end");
    monitor.cdsPvMonitor->first();
    monitor.cdsPvMonitor->deleteRecord();
    // The row has to return to the list, since it is still stored. The single dialog carries the
    // server's own text after the fixed opening, and it also shows that the earlier steps raised
    // none.
    EXPECT_EQ(monitor.cdsPvMonitor->recordCount(), 2);
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao gravar registro. ")) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("monitor travado")) << dialogos[0].toStdString();
}

}  // namespace
}  // namespace qxs::config
