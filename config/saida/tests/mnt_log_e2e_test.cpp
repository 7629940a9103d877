// The log view's logic against the application server on a fresh embedded database: the search's filters,
// the maintenance tab and the writes to QXS_LOG, the resend over the six outbound services and its
// failures, and the clean-up of a period's documents.

#include "config/mnt_log.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "servicos_reenvio.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

using services::testing::Envio;

class MntLog : public Envio {
protected:
    // Inserts one log row with its values bound, except idComando, which is pasted into the SQL so
    // that a caller can pass "null" for a row without a command. XML_ENVIADO is built from the
    // record id, so R1 gets <a>R1</a>, and XML_RECEBIDO stays null.
    void log(const QString &servico, const QString &registro, const QString &dataHora, const QString &status,
             const QString &idDms, const QString &complemento, const QString &idComando,
             const QString &tipo = QStringLiteral("C")) {
        executa(QStringLiteral(
                    "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, TIPO_SERVICO, DATA_HORA, STATUS, "
                    "ID_DMS, COMPLEMENTO, ID_COMANDO, XML_ENVIADO, XML_RECEBIDO) values "
                    "(:S, :R, :T, cast(:D as timestamp), :ST, :DMS, :C, %1, '<a>' || :R || '</a>', null)")
                    .arg(idComando),
                {{"S", dataset::FieldType::String, db::Value(servico)},
                 {"R", dataset::FieldType::String, db::Value(registro)},
                 {"T", dataset::FieldType::String, db::Value(tipo)},
                 {"D", dataset::FieldType::String, db::Value(dataHora)},
                 {"ST", dataset::FieldType::String, db::Value(status)},
                 {"DMS", dataset::FieldType::String, db::Value(idDms)},
                 {"C", dataset::FieldType::String, db::Value(complemento)}});
    }
    // Inserts a command that a log row can point to through ID_COMANDO. Its complement is text and
    // holds the id of the queue row, which is what the resend has to read back.
    void comandoLog(int id, const QString &complemento, const QString &status = QStringLiteral("S")) {
        executa(
            QStringLiteral("insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, STATUS) values (%1, 'P', "
                           ":C, :S)")
                .arg(id),
            {{"C", dataset::FieldType::String, db::Value(complemento)},
             {"S", dataset::FieldType::String, db::Value(status)}});
    }
    // Runs the search and collects the record ids in dataset order, without sorting, so callers
    // also check the order of the list.
    QStringList registrosAchados(const FiltroLog &filtro) {
        QStringList achados;
        if (logica.btnProcurarClick(filtro) == 0) return achados;
        for (logica.cdsPvLog->first(); !logica.cdsPvLog->eof(); logica.cdsPvLog->next())
            achados << logica.cdsPvLog->field("ID_REGISTRO").asString();
        return achados;
    }

    MntLogLogica logica{conexao};
    QStringList dialogos;
    // The answer given to confirmations; other dialogs get their default. The presenter reads it
    // when a dialog appears, so a test can change it between two clicks.
    utility::Botao resposta = utility::BotaoSim;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.tipo == utility::TipoDialogo::Confirmacao ? resposta : d.padrao;
    }};
};

TEST_F(MntLog, TheSearchCombinesItsFiltersAndMatchesTypedTextLiterally) {
    // Command 1 has status E and belongs to R1, which makes R1 the one row the error filter may
    // return. R3 and R4 have no command and must still show up when that filter is off.
    comandoLog(1, "10", "E");
    comandoLog(2, "11", "S");
    // R1 and R2 differ after D'1 in having % and a. If the typed % worked as a wildcard, the
    // search for D'1% would return both rows instead of R1 alone.
    log("OrderService -> SubscriptionData", "R1", "2024-03-01 10:00:00", "N", "D'1%x", "100", "1");
    // R2 lies exactly on the upper bound of the period 1 to 1 March. Its complement 1000 also
    // begins with 100, so the record filter, which compares with COMPLEMENTO, finds R1 and R2 but
    // not R3 with 200.
    log("Pramelbox -> SubscriptionData", "R2", "2024-03-02 00:00:00", "L", "D'1ax", "1000", "2");
    log("WarrantyProcessing -> ProcessOrder", "R3", "2024-03-03 08:00:00", "L", "X", "200", "null");
    log("PDSDocImport", "R4", "2024-02-29 23:59:59", "N", "Y", "300", "null", "W");

    const struct {
        const char *nome;
        FiltroLog filtro;
        QStringList esperados;  // newest first
    } casos[] = {
        {"nenhum filtro", {}, {"R3", "R2", "R1", "R4"}},
        {"serviço", {.servico = "Order"}, {"R1"}},
        {"serviço com _ literal", {.servico = "Order_ervice"}, {}},
        {"ID DMS com ' e %", {.idDms = "D'1%"}, {"R1"}},
        {"1 a 1 inclui 00:00:00 do dia 2",
         {.dataInicial = QDate(2024, 3, 1), .dataFinal = QDate(2024, 3, 1)},
         {"R2", "R1"}},
        {"status lido", {.status = "L"}, {"R3", "R2"}},
        {"ID Registro no complemento", {.idRegistro = "100"}, {"R2", "R1"}},
        {"somente erros", {.somenteErro = true}, {"R1"}},
        {"não lido e erro", {.status = "N", .somenteErro = true}, {"R1"}},
        {"serviço e período",
         {.servico = "Pramelbox", .dataInicial = QDate(2024, 3, 1), .dataFinal = QDate(2024, 3, 1)},
         {"R2"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The presenter keeps adding to the list, so it is emptied for each case; otherwise the
        // message of an empty search would show up in the next one.
        dialogos.clear();
        EXPECT_EQ(registrosAchados(caso.filtro), caso.esperados);
        EXPECT_EQ(dialogos, caso.esperados.isEmpty() ? QStringList{kNenhumLogEncontrado} : QStringList{});
    }
}

TEST_F(MntLog, TheMaintenanceTabShowsOneRowAndWritesMarksAndDeletions) {
    comandoLog(1, "10", "R");
    // The time is part of what identifies a log row, so the fraction .123 has to come back exactly
    // when the row is written, or the update would not find it.
    log("OrderService -> SubscriptionData", "R1", "2024-03-01 10:00:00.123", "N", "D1", "100", "1");
    log("OrderService -> SubscriptionData", "R2", "2024-03-01 11:00:00", "N", "D2", "101", "null");
    // Narrowed to one row on purpose, since the documents shown and the later edit both belong to
    // the current row.
    ASSERT_EQ(logica.btnProcurarClick({.idDms = "D1"}), 1);
    const auto documentos = logica.tabManutencaoShow();
    ASSERT_TRUE(documentos);
    EXPECT_EQ(documentos->enviado, "<a>R1</a>");
    // XML_RECEBIDO is null in the table and reaches the tab as empty text.
    EXPECT_EQ(documentos->recebido, "");
    EXPECT_EQ(documentos->statusComando, "R");

    logica.cdsPvLog->edit();
    logica.cdsPvLog->field("STATUS").setAsString("L");
    logica.cdsPvLog->post();
    // post() changed just the dataset; this call carries the pending change to QXS_LOG. R2 has the
    // same service but another time and record id, so it must keep N.
    EXPECT_TRUE(logica.navManutencaoGrava());
    EXPECT_EQ(linhas("select ID_REGISTRO, STATUS from QXS_LOG order by ID_REGISTRO"),
              (QStringList{"R1|L", "R2|N"}));

    ASSERT_EQ(logica.btnProcurarClick({.idDms = "D2"}), 1);
    logica.cdsPvLog->deleteRecord();
    // A deletion waits in the dataset in the same way and reaches the table through the same call.
    EXPECT_TRUE(logica.navManutencaoGrava());
    EXPECT_EQ(linhas("select ID_REGISTRO from QXS_LOG"), QStringList{"R1"});
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
}

// The two rows agree in time, service and record id, the three values a write uses to find its
// row. An update would therefore hit both, and it has to be refused as a whole with a single
// message.
TEST_F(MntLog, TwoIdenticalRowsAreNeverChangedTogether) {
    for (int i = 0; i < 2; ++i)
        log("OrderService -> SubscriptionData", "R1", "2024-03-01 10:00:00", "N", "D1", "100", "null");
    ASSERT_EQ(logica.btnProcurarClick({}), 2);
    logica.cdsPvLog->edit();
    logica.cdsPvLog->field("STATUS").setAsString("L");
    logica.cdsPvLog->post();
    EXPECT_FALSE(logica.navManutencaoGrava());
    EXPECT_EQ(dialogos.size(), 1);
    // The refused edit stays pending in the dataset while both stored rows keep N.
    EXPECT_EQ(logica.cdsPvLog->changeCount(), 1);
    EXPECT_EQ(linhas("select STATUS from QXS_LOG"), (QStringList{"N", "N"}));
}

// Traced for the first service: command 1 has the complement 101, and queue rows 101 and 201 both
// start at S. After the resend 101 is back at N, 201 is still S and command 1 is marked R.
TEST_F(MntLog, ResendPutsTheRightQueueRowBackAndMarksTheCommand) {
    int id = 0;
    for (const auto &caso : testing::kServicosReenvio) {
        SCOPED_TRACE(caso.servico);
        ++id;
        const QString tabela = QString::fromUtf8(caso.tabela);
        const QString flag = QString::fromUtf8(caso.flag);
        // Rows of QXS_WARRANTY_ENV also get an ORDER_ITEM_ID, so the column name and its value are
        // both added to the insert or both left out.
        const QString extra = tabela == "QXS_WARRANTY_ENV" ? QStringLiteral(", ORDER_ITEM_ID") : QString();
        // Two queue rows: the command's and another that must keep its flag.
        for (int fila : {100 + id, 200 + id})
            executa(QStringLiteral("insert into %1 (ID_ORDENV, %2%3) values (%4, 'S'%5)")
                        .arg(tabela, flag, extra)
                        .arg(fila)
                        .arg(extra.isEmpty() ? QString() : QStringLiteral(", 1")));
        comandoLog(id, QString::number(100 + id));
        const QString registro = QStringLiteral("RS%1").arg(id);
        // The record id doubles as ID_DMS, so the search below can pick out this turn's row from
        // those left by earlier turns.
        log(caso.servico, registro, "2024-03-01 10:00:00.250", "N", registro, "1", QString::number(id));
        ASSERT_EQ(logica.btnProcurarClick({.idDms = registro}), 1);

        logica.btnReenviaClick();
        EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
        EXPECT_EQ(linhas(QStringLiteral("select ID_ORDENV, %1 from %2 where ID_ORDENV in (%3, %4) order by 1")
                             .arg(flag, tabela)
                             .arg(100 + id)
                             .arg(200 + id)),
                  (QStringList{QStringLiteral("%1|N").arg(100 + id), QStringLiteral("%1|S").arg(200 + id)}));
        EXPECT_EQ(linhas(QStringLiteral("select STATUS from QXS_COMANDO where ID = %1").arg(id)),
                  QStringList{"R"});
        // The list holds the row read again, with its milliseconds.
        ASSERT_EQ(logica.cdsPvLog->recordCount(), 1);
        EXPECT_EQ(logica.cdsPvLog->field("ID_REGISTRO").asString(), registro);
    }
}

TEST_F(MntLog, AfterAResendAListenerPassQueuesANewCommandForTheRow) {
    // Queue row 5 begins as already sent. The resend must turn it back to N, or the listener's
    // select further down would find nothing to queue.
    executa(
        "insert into QXS_ORDER_ENV (ID_ORDENV, EMPRESA, REVENDA, ENVIADO_ORDERSERVICE) values (5, 1, 1, "
        "'S')");
    // The old command's id lies above the numbers the listener draws.
    comandoLog(1000, "5");
    log("OrderService -> SubscriptionData", "R1", "2024-03-01 10:00:00", "N", "D1", "1", "1000");
    ASSERT_EQ(logica.btnProcurarClick({}), 1);
    logica.btnReenviaClick();
    ASSERT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();

    auto modulo = criaModulo();
    // The sender answers each command queued by the pass.
    modulo->Escuta.pausa = [this](std::chrono::milliseconds) {
        // A freshly queued command has a null STATUS. Limiting the update to those leaves command
        // 1000 at R, so the final check can tell the old command from the new one.
        executa("update QXS_COMANDO set STATUS = 'S' where STATUS is null");
    };
    // The select returns ID_ORDENV under the name COMPLEMENTO, the same name the update takes as
    // its parameter, so the row that was queued is the one marked as sent.
    EXPECT_TRUE(modulo->Procura_Envia_OS(
        "select ID_ORDENV as COMPLEMENTO, EMPRESA, REVENDA from QXS_ORDER_ENV where ENVIADO_ORDERSERVICE = "
        "'N'",
        "update QXS_ORDER_ENV set ENVIADO_ORDERSERVICE = 'S' where ID_ORDENV = :COMPLEMENTO", "PROC"));
    // The pass adds command 1 with the complement 5 instead of using command 1000 again, and the
    // flag is back at S afterwards.
    EXPECT_EQ(linhas("select ID, COMPLEMENTO_SQL, STATUS from QXS_COMANDO order by ID"),
              (QStringList{"1|5|S", "1000|5|R"}));
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"S"});
}

// Five ways to have no queue row: no command at all, a complement that is not a number, a number
// with no queue row (999), a blank complement, and a command id (77) that does not exist. Each
// must give the same error message.
TEST_F(MntLog, ResendWithoutAQueueRowToSetBackSaysSoAndChangesNothing) {
    comandoLog(1, "abc");
    comandoLog(2, "999");
    comandoLog(3, "  ");
    // An unrelated queue row at S, there to show that a failed resend does not touch some other
    // row.
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, ENVIADO_ORDERSERVICE) values (5, 'S')");
    const char *servico = "OrderService -> SubscriptionData";
    log(servico, "SEM_COMANDO", "2024-03-01 10:00:00", "N", "A1", "1", "null");
    log(servico, "NAO_NUMERICO", "2024-03-01 10:00:01", "N", "A2", "1", "1");
    log(servico, "FILA_SUMIU", "2024-03-01 10:00:02", "N", "A3", "1", "2");
    log(servico, "VAZIO", "2024-03-01 10:00:03", "N", "A4", "1", "3");
    log(servico, "COMANDO_SUMIU", "2024-03-01 10:00:04", "N", "A5", "1", "77");
    for (const char *dms : {"A1", "A2", "A3", "A4", "A5"}) {
        SCOPED_TRACE(dms);
        dialogos.clear();
        ASSERT_EQ(logica.btnProcurarClick({.idDms = dms}), 1);
        logica.btnReenviaClick();
        EXPECT_EQ(dialogos, QStringList{kErroReenviar});
    }
    // The three commands keep S, so a command must not be marked R unless its queue row was really
    // set back.
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO order by ID"), (QStringList{"S", "S", "S"}));
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"S"});
}

// Both rows point to command 1, whose queue row 5 exists, so a resend would have something to
// change. What must stop it is the row itself: W1 has type W, and C1 has type C but a service
// outside the resend table. Neither case shows a dialog.
TEST_F(MntLog, ResendOfACollectorRowOrAnotherServiceDoesNothing) {
    comandoLog(1, "5");
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, ENVIADO_ORDERSERVICE) values (5, 'S')");
    log("PDSDocImport", "W1", "2024-03-01 10:00:00", "N", "W1", "1", "1", "W");
    log("OrderService -> Teste", "C1", "2024-03-01 10:00:01", "N", "C1", "1", "1");
    for (const char *dms : {"W1", "C1"}) {
        ASSERT_EQ(logica.btnProcurarClick({.idDms = dms}), 1);
        logica.btnReenviaClick();
    }
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO"), QStringList{"S"});
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"S"});
}

TEST_F(MntLog, ARefusedCommandMarkStillSetsTheFlagAndReadsTheRowAgain) {
    executa("create exception QXS_TESTE_RECUSA 'comando travado'");
    // The trigger refuses every update of QXS_COMANDO, which makes the second step of the resend
    // fail after the queue flag was written. The exception has to be created first because the
    // trigger refers to it.
    executa(
        "create trigger QXS_TESTE_TRAVA for QXS_COMANDO before update as begin exception QXS_TESTE_RECUSA; "
        "end");
    comandoLog(1, "5");
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, ENVIADO_ORDERSERVICE) values (5, 'S')");
    log("OrderService -> SubscriptionData", "R1", "2024-03-01 10:00:00", "N", "D1", "1", "1");
    ASSERT_EQ(logica.btnProcurarClick({}), 1);
    logica.btnReenviaClick();
    EXPECT_EQ(dialogos, QStringList{kErroMarcarReenviado});
    // The flag stays at N although marking the command failed: the two writes do not stand or fall
    // together, and the row will still be sent again. The user gets a separate message for this
    // case.
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"N"});
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO"), QStringList{"S"});
    // The row is read again after the failure too, so the list is not left empty.
    EXPECT_EQ(logica.cdsPvLog->recordCount(), 1);
}

// Four rows sit around the edges of 1 March: one second before it, its first instant, its last
// millisecond and the next midnight. The clean-up must take the two inside and leave DEPOIS alone,
// unlike the search, whose period includes that midnight.
TEST_F(MntLog, TheCleanUpEmptiesThePeriodsDocumentsOnlyAndKeepsTheRows) {
    executa(
        "insert into QXS_LOG (ID_REGISTRO, DATA_HORA, XML_ENVIADO, XML_RECEBIDO) values "
        "('ANTES', '2024-02-29 23:59:59', 'e', 'r')");
    executa(
        "insert into QXS_LOG (ID_REGISTRO, DATA_HORA, XML_ENVIADO, XML_RECEBIDO) values "
        "('INICIO', '2024-03-01 00:00:00', 'e', null)");
    executa(
        "insert into QXS_LOG (ID_REGISTRO, DATA_HORA, XML_ENVIADO, XML_RECEBIDO) values "
        "('FIM', '2024-03-01 23:59:59.999', null, 'r')");
    executa(
        "insert into QXS_LOG (ID_REGISTRO, DATA_HORA, XML_ENVIADO, XML_RECEBIDO) values "
        "('DEPOIS', '2024-03-02 00:00:00', 'e', 'r')");
    const QString consulta = "select ID_REGISTRO, XML_ENVIADO, XML_RECEBIDO from QXS_LOG order by DATA_HORA";
    const QStringList antes = linhas(consulta);

    // The missing end date is reported before any confirmation is asked, so just one dialog
    // appears.
    logica.btnExcluirClick(QDate(2024, 3, 1), QDate());
    EXPECT_EQ(dialogos, QStringList{kPeriodoLimpezaObrigatorio});
    // With the answer No, the confirmation is the last thing shown and the documents must equal
    // the copy read beforehand.
    resposta = utility::BotaoNao;
    dialogos.clear();
    logica.btnExcluirClick(QDate(2024, 3, 1), QDate(2024, 3, 1));
    EXPECT_EQ(dialogos, QStringList{kConfirmaLimpeza});
    EXPECT_EQ(linhas(consulta), antes);

    resposta = utility::BotaoSim;
    dialogos.clear();
    logica.btnExcluirClick(QDate(2024, 3, 1), QDate(2024, 3, 1));
    EXPECT_EQ(dialogos, (QStringList{kConfirmaLimpeza, kLimpezaSucesso}));
    // Both documents of the rows inside the period become null, while the rows themselves stay in
    // the table.
    EXPECT_EQ(linhas(consulta),
              (QStringList{"ANTES|e|r", "INICIO|null|null", "FIM|null|null", "DEPOIS|e|r"}));
}

TEST_F(MntLog, TheServiceListJoinsBothSourcesAtTheWiderWidth) {
    // Ninety characters, so a list cut to the width of the narrower source would fail the
    // comparison at the end.
    const QString longo = QString(90, QLatin1Char('W'));
    executa(QStringLiteral("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (4, '%1')").arg(longo));
    executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO) values ('PDSDocImport', 'M1')");
    // A second method of the same service: the list must still name PDSDocImport once.
    executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO) values ('PDSDocImport', 'M2')");
    ASSERT_TRUE(logica.CarregaServicos()) << conexao.GetMensagemErro().toStdString();
    QStringList nomes;
    for (logica.cdsPvServico->first(); !logica.cdsPvServico->eof(); logica.cdsPvServico->next())
        nomes << logica.cdsPvServico->field("NOME").asString().trimmed();
    // Sorted here because the order of the list is not what this test checks; the trimming
    // likewise leaves any padding out of the comparison. "OrderService -> Teste" is expected
    // although this test does not insert it, as it is already in the database.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"OrderService -> Teste", "PDSDocImport", longo}));
}

}  // namespace
}  // namespace qxs::config
