// Command processing through the real application server, its documents posted to the test's endpoint
// and its monitor row written: the outcome table, errors that leave the command pending, a server that
// stops in the middle, the queue's order and dealer, the written columns and the log lines.

#include <QDir>

#include "envio_fixture.h"
#include "rtl/convert.h"
#include "services/prepara_ws.h"

namespace qxs::services::testing {
namespace {

// Sorting by ORDEM fixes the order of the documents, which the tests compare.
const QString kSqlTresCodigos =
    QStringLiteral("select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");

// Adds helpers that prepare rows directly in the database. The tests then judge the module from
// outside: by the stored rows, by the requests the endpoint received and by the log lines.
class Comando : public Envio {
protected:
    // The status and DESCRSTAT of a command ("null" for NULL).
    QString situacao(int id) {
        // The columns come joined with a bar, so a pending command reads "null|null". A missing
        // command gives an empty text and can't be mistaken for a pending one.
        return linhas(QStringLiteral("select STATUS, DESCRSTAT from QXS_COMANDO where ID = %1").arg(id))
            .value(0);
    }
    // A source of three documents (codes 1, 2, 3) for the record R1 of process PROC.
    void tresDocumentos() {
        // The number replaces each %1, so the second row is 2, 'N2', 'S', 2, 2, 2.
        for (int i = 1; i <= 3; ++i)
            executa(QStringLiteral(
                        "insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (%1, 'N%1', "
                        "'S', %1, %1, %1)")
                        .arg(i));
        registro("R1", kSqlTresCodigos);
        mapeiaPadrao("R1");
    }
    void funcao(int codigo, const QString &fonte) {
        executa("insert into QXS_FUNCAO (CODIGO, COMANDO) values (:C, :F)",
                {ValorInteiro("C", codigo), ValorTexto("F", fonte)});
    }
    // The send-log row of a document whose ORDER ID attribute is one of `ids` is refused by the database
    // with the message given, so that the document raises.
    void recusaLog(const QString &ids, const QString &mensagem) {
        // Quotes are doubled because the message stands inside a literal, which lets a test use an
        // apostrophe.
        executa("create exception E_LOG_RECUSADO '" + QString(mensagem).replace("'", "''") + "'");
        QString condicao;
        // "1,3" gives two conditions joined with "or", so a log row is refused when its document
        // has either ID.
        for (const QString &id : ids.split(','))
            condicao += QString(condicao.isEmpty() ? "" : " or ") +
                        "new.XML_ENVIADO containing '<ORDER ID=\"" + id + "\"'";
        executa("create trigger T_LOG_RECUSADO for QXS_LOG before insert or update as begin if (" + condicao +
                ") then exception E_LOG_RECUSADO; end");
    }
    void limpaTrabalho() {
        // Clears the sent files and the endpoint together, so that the files and the request count
        // both start from zero.
        QDir(pastaTrabalho()).removeRecursively();
        endpoint.limpa();
    }
    QStringList monitor() {
        return linhas("select NUMERO_DN, SERVICO, STATUS from QXS_MONITOR order by NUMERO_DN, SERVICO");
    }
};

// Arrives with HTTP status 200, so only the error indicator in its text makes the document fail.
const Resposta kIndicativo{200, "<MESSAGE><ERROR>recusado</ERROR></MESSAGE>"};
const Resposta kFalhaHttp{500, "falhou"};

// The only command belongs to dealer 99999, so for this module the queue is empty: the call still
// returns true and the foreign command keeps its nulls.
TEST_F(Comando, NoPendingCommandWritesOnlyTheMonitorRowAndNoLogLine) {
    comando(1, kProcesso, {}, "99999");
    auto modulo = criaModulo();
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(monitor(), QStringList({kDealer + "|Integracao qxs_comando|A"}));
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(situacao(1), "null|null");
}

TEST_F(Comando, OutcomeTable) {
    tresDocumentos();
    registro("VAZIO", "select ID from ORIGEM where ID = 0", 1, 3, "F", "SEMDADOS");
    mapeiaPadrao("VAZIO", "SEMDADOS");
    // Records run in order of their name, so the prefixes A and B make the failing record come
    // before the good one.
    registro("A_FALHA", "select ID from NAO_EXISTE", 1, 3, "F", "PRIMEIRO");
    mapeiaPadrao("A_FALHA", "PRIMEIRO");
    registro("B_OK", kSqlTresCodigos, 1, 3, "F", "PRIMEIRO");
    mapeiaPadrao("B_OK", "PRIMEIRO");
    executa("insert into QXS_PROCESSOS (PROCESSO) values ('SEMREGISTROS')");

    struct Caso {
        const char *nome;
        QString processo;
        QList<Resposta> respostas;
        // Given as a comma list, as recusaLog takes it.
        QString recusados;  // ORDER IDs whose log row the database refuses
        QString status;
        QString descricao;  // DESCRSTAT holds it ("null" for NULL)
        QStringList codigos;
    };
    const Resposta ok;
    const Caso casos[] = {
        {"all documents succeed", kProcesso, {}, {}, "S", "null", {"1", "2", "3"}},
        {"a process without records", "SEMREGISTROS", {}, {}, "S", "null", {}},
        {"no source rows", "SEMDADOS", {}, {}, "E", "Não existem dados a preparar (e0001)", {}},
        {"first record fails, second succeeds",
         "PRIMEIRO",
         {},
         {},
         "E",
         "Erro na Execução do SQL!",
         {"1", "2", "3"}},
        {"a middle answer holds an indicator",
         kProcesso,
         {ok, kIndicativo, ok},
         {},
         "E",
         "null",
         {"1", "2", "3"}},
        {"a middle post fails",
         kProcesso,
         {ok, kFalhaHttp, ok},
         {},
         "E",
         "Erro: [HTTP/1.1 500 Internal Server Error]",
         {"1", "2", "3"}},
        {"a middle document raises", kProcesso, {}, "2", "E", "log recusado", {"1", "2", "3"}},
        {"the only failing document is the first", kProcesso, {}, "1", "E", "log recusado", {"1", "2", "3"}},
    };
    // The eight cases use commands 101 to 108. Each is closed before the next is created, so the
    // case's own command is the only pending one.
    int id = 100;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        comando(++id, caso.processo);
        limpaTrabalho();
        executa("delete from QXS_LOG");
        if (!caso.recusados.isEmpty()) recusaLog(caso.recusados, "log recusado");
        endpoint.roteiro(caso.respostas);
        auto modulo = criaModulo();
        // True for the E cases too: a failure that was recorded is a finished call.
        EXPECT_TRUE(modulo->ExecutaComando(false)) << modulo->Desc_Exception.toStdString();
        const QString s = situacao(id);
        EXPECT_EQ(s.section('|', 0, 0), caso.status);
        // Takes everything after the first bar, so a description that holds a bar itself stays
        // whole.
        EXPECT_TRUE(s.section('|', 1).contains(caso.descricao)) << s.toStdString();
        EXPECT_EQ(codigosEnviados(), caso.codigos);
        // As many requests as codes shows that the failing documents were posted as well and that
        // none was sent twice.
        EXPECT_EQ(endpoint.pedidos().size(), caso.codigos.size());
        if (!caso.recusados.isEmpty()) {
            // The trigger refers to the exception, so it has to go first.
            executa("drop trigger T_LOG_RECUSADO");
            executa("drop exception E_LOG_RECUSADO");
        }
    }
}

// A function that can't be run must not close the command with E: the call returns false and the
// row stays null, so the command runs again once the function works.
TEST_F(Comando, ErrorsThatRaiseLeaveTheCommandPendingUntilTheyAreMended) {
    tresDocumentos();
    // Makes the preparation call the function with the field's value, which is why "ruim 1" names
    // the first source row.
    executa("update QXS_CAMPOS_REGISTROS set FUNCAO = 'Formata(<VALOR>)' where CODIGO_WS_CAMPO = 4");
    comando(7, kProcesso);
    struct Caso {
        const char *nome;
        QString fonte;  // the function's source; empty: none
        QString texto;  // part of Desc_Exception
    };
    const Caso casos[] = {
        {"a missing function", {}, "Função não declarada: 'Formata'"},
        {"a function that raises",
         "function Formata(v: String): String;\nbegin\n  raise Exception.Create('ruim ' + v);\nend;",
         "ruim 1"},
        {"a unit that does not compile", "function Formata(v: String): String;\nbegin\n  Result := ;\nend;",
         "Erro ao compilar funções: [Linha 5"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        executa("delete from QXS_FUNCAO");
        if (!caso.fonte.isEmpty()) funcao(1, caso.fonte);
        auto modulo = criaModulo();
        // The second round shows that the same module finds the command again and reports the same
        // error.
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_FALSE(modulo->ExecutaComando(false));
            EXPECT_TRUE(modulo->Desc_Exception.contains(caso.texto)) << modulo->Desc_Exception.toStdString();
            EXPECT_EQ(situacao(7), "null|null");
        }
    }
    // The compile error was written as soon as the module had its log file.
    const QStringList compilacao = log().filter("Erro ao compilar funções: [");
    // Exactly one line: only the last case fails to compile, and the two calls in it do not log
    // the error again.
    ASSERT_EQ(compilacao.size(), 1);
    EXPECT_TRUE(compilacao[0].startsWith("Erro ao compilar funções: [Linha 5, coluna "))
        << compilacao[0].toStdString();

    // Once the function is fixed, the module made again (as the sender's restart makes it) closes it.
    executa("delete from QXS_FUNCAO");
    funcao(1, "function Formata(v: String): String;\nbegin\n  Result := '#' + v;\nend;");
    // The unit is compiled in the constructor, so the corrected source only takes effect in a new
    // module.
    auto modulo = criaModulo();
    EXPECT_TRUE(modulo->ExecutaComando(false)) << modulo->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(7), "S|null");
    // The "#" in front of each ID proves that the stored values went through the function.
    EXPECT_EQ(linhas("select VALOR from QXS_ENVIO where NOMESUBCAMPO = 'ID' order by CODIGO"),
              QStringList({"#1", "#2", "#3"}));
}

// The trigger makes the first step of ExecutaComando fail, so the run ends before any command is
// read: no request reaches the endpoint.
TEST_F(Comando, AFailingMonitorRowLeavesTheCommandUnchanged) {
    tresDocumentos();
    comando(3, kProcesso);
    executa("create exception E_MONITOR 'monitor fora'");
    executa(
        "create trigger T_MONITOR for QXS_MONITOR before insert or update as begin exception E_MONITOR; end");
    auto modulo = criaModulo();
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_TRUE(modulo->Desc_Exception.contains("monitor fora")) << modulo->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(3), "null|null");
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
}

// Here the documents succeed and only the closing update is refused. The call must report the
// database's own text and leave the row pending.
TEST_F(Comando, AStatusUpdateThatFailsLeavesTheCommandPendingWithTheServersText) {
    tresDocumentos();
    comando(6, kProcesso);
    executa("create exception E_COMANDO_FECHADO 'comando fechado para teste'");
    executa(
        "create trigger T_COMANDO_FECHADO for QXS_COMANDO before update as begin exception "
        "E_COMANDO_FECHADO; "
        "end");
    auto modulo = criaModulo();
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_TRUE(modulo->Desc_Exception.contains("comando fechado para teste"))
        << modulo->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(6), "null|null");
    // This line is written after the status update, so it must be absent.
    EXPECT_FALSE(log().contains("Retorno [0]"));
}

TEST_F(Comando, AServerStoppedInTheMiddleLeavesTheCommandPendingForTheRestartedSender) {
    tresDocumentos();
    comando(5, kProcesso);
    // The server is paused while the second document is being posted, when the first has already
    // gone out. Errors within a document are caught and the loop goes on, but the command can't be
    // closed without the server, so the call ends with false.
    endpoint.aoReceber([&](int numero) {
        if (numero == 2) servidor.noHost([&] { servidor.host().pause(); });
    });
    auto modulo = criaModulo();
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_FALSE(modulo->Desc_Exception.isEmpty());
    servidor.noHost([&] { servidor.host().resume(); });

    // The restarted sender connects again and makes a new engine module.
    ASSERT_TRUE(conexao.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                        .pDataBase = client::kTipoDataSnap,
                                        .pPorta = QString::number(servidor.porta())}))
        << conexao.sPbMensagem.toStdString();
    EXPECT_EQ(situacao(5), "null|null");
    // Without this the second request of the new run would pause the server again.
    endpoint.aoReceber(nullptr);
    // Drops what the broken run sent, so the codes compared below come from the new run alone: all
    // three documents are sent again, the first included.
    limpaTrabalho();
    auto reiniciado = criaModulo();
    EXPECT_TRUE(reiniciado->ExecutaComando(false)) << reiniciado->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(5), "S|null");
    EXPECT_EQ(codigosEnviados(), QStringList({"1", "2", "3"}));
}

// Command 10 has the lowest ID of all but belongs to another dealer, so 20 goes first and 10 is
// still pending at the end.
TEST_F(Comando, TheLowestIdOfTheDealerGoesFirstAndOtherDealersAreNeverTouched) {
    tresDocumentos();
    comando(30, kProcesso);
    comando(10, kProcesso, {}, "99999");
    comando(20, kProcesso);
    auto modulo = criaModulo();
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(linhas("select ID, coalesce(STATUS, '-') from QXS_COMANDO order by ID"),
              QStringList({"10|-", "20|S", "30|-"}));
    EXPECT_TRUE(modulo->ExecutaComando(false));
    // The queue of this dealer is empty by now, which counts as success.
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(linhas("select ID, coalesce(STATUS, '-') from QXS_COMANDO order by ID"),
              QStringList({"10|-", "20|S", "30|S"}));
    EXPECT_EQ(linhas("select count(*) from QXS_ENVIO where NUMERO_DN = '99999'"), QStringList({"0"}));
}

TEST_F(Comando, TheRowsTimesAndAQuotedDescriptionAreWritten) {
    tresDocumentos();
    comando(9, kProcesso, "  ");
    // The apostrophe has to pass unchanged from the database's error text into DESCRSTAT.
    recusaLog("1", "falha d'água");
    auto modulo = criaModulo();
    const rtl::DateTime antes = modulo->DataHoraBD();
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_TRUE(situacao(9).startsWith("E|")) << situacao(9).toStdString();
    EXPECT_TRUE(situacao(9).contains("falha d'água")) << situacao(9).toStdString();
    const QStringList tempos = linhas("select DATAHORA_ENV, DATAHORA_RET from QXS_COMANDO where ID = 9");
    ASSERT_EQ(tempos.size(), 1);
    const rtl::DateTime envio = rtl::strToDateTime(tempos[0].section('|', 0, 0));
    const rtl::DateTime retorno = rtl::strToDateTime(tempos[0].section('|', 1, 1));
    // Compared with the start of the day, so this only proves that the time is not from an earlier
    // date.
    EXPECT_GE(envio, rtl::dateOf(antes));
    EXPECT_GE(retorno, envio);
    EXPECT_NE(tempos[0].section('|', 0, 0), "02/01/2020 03:04:05");
}

// R0 fails and sorts before R1, so the log shows that the failure doesn't stop the next record and
// that the command still ends with 1.
TEST_F(Comando, TheLogLinesOfACommandInOrder) {
    tresDocumentos();
    registro("R0", "select ID from NAO_EXISTE");
    mapeia("R0", {{1}});
    comando(4, kProcesso, "77");
    // The complement 77 takes the marker's place, and "ID <> 77" keeps all three rows.
    executa(
        "update QXS_REGISTROS set SQL_REGISTRO = 'select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM "
        "where "
        "ID <> <!COMPLE> order by ORDEM' where NOME_REGISTRO = 'R1'");
    auto modulo = criaModulo();
    EXPECT_TRUE(modulo->ExecutaComando(false));
    const QStringList linhasLog = log();
    const QStringList nomes = arquivos("Enviado");
    // Must hold before arquivosXml indexes the names.
    ASSERT_EQ(nomes.size(), 3);
    auto arquivosXml = [&](int i) {
        return "Arquivos XML enviado [" + pastaTrabalho() + "/Enviado/" + nomes[i] + "]  recebido [" +
               pastaTrabalho() + "/Recebido/" + nomes[i] + "]";
    };
    ASSERT_GE(linhasLog.size(), 3);
    // The time can't be known beforehand, so it is taken from the log line itself: split at "]  ",
    // the third part of "Comando ID [4]  Processo [PROC]  ..." is the time. Its length is checked
    // further down.
    const QString horaBanco = linhasLog[1].section("]  ", 2);
    EXPECT_EQ(
        linhasLog,
        QStringList({
            kLinhaHifens,
            "Comando ID [4]  Processo [PROC]  " + horaBanco,
            "Preparou Processo: [PROC]  Registro: [R0]  WS: [3]  ID Comando: [4]  Complemento SQL: [77]",
            "Erro ao preparar - Processo: [PROC]  Registro: [R0]",
            "Registro: [R0]  WS: [3]",
            "Erro ao processar Registro: [R0]  WS: [3]",
            "Preparou Processo: [PROC]  Registro: [R1]  WS: [3]  ID Comando: [4]  Complemento SQL: [77]",
            arquivosXml(0),
            "Criou XML: [PROC]  Registro: [R1]  PID: [1]  PIDComando: [4]",
            arquivosXml(1),
            "Criou XML: [PROC]  Registro: [R1]  PID: [2]  PIDComando: [4]",
            arquivosXml(2),
            "Criou XML: [PROC]  Registro: [R1]  PID: [3]  PIDComando: [4]",
            "Registro: [R1]  WS: [3]",
            "Retorno [1]",
            kLinhaHifens,
        }));
    EXPECT_EQ(horaBanco.size(), QStringLiteral("17/12/2026 23:59:59").size()) << horaBanco.toStdString();
    // The description is that of R0, although R1 ran later and succeeded.
    EXPECT_EQ(situacao(4), "E|Erro na Execução do SQL!");
}

TEST_F(Comando, TheDueRowsOfTodaysScheduleRunAsProcesses) {
    tresDocumentos();
    registro("X", "select ID from NAO_EXISTE", 1, 3, "F", "FALHA");
    mapeiaPadrao("X", "FALHA");
    // Two due rows for PROC, one for FALHA and one for PROC far in the future, which must stay
    // untouched.
    for (const char *linha : {"'2000-01-01 08:00:00', 'PROC'", "'2000-01-01 09:00:00', 'PROC'",
                              "'2000-01-01 08:00:00', 'FALHA'", "'2999-01-01 08:00:00', 'PROC'"})
        executa(QStringLiteral("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values (%1)").arg(linha));
    auto modulo = criaModulo();
    // One, not two: the count is of processes, and PROC runs once for both of its rows.
    EXPECT_EQ(modulo->ProcessaProcessos(false), 1);
    EXPECT_EQ(
        linhas("select PROCESSO, extract(year from DATAHORA), coalesce(STATUS, '-') from QXS_AGENDA_DIA "
               "order by PROCESSO, DATAHORA"),
        QStringList({"FALHA|2000|E", "PROC|2000|S", "PROC|2000|S", "PROC|2999|-"}));
    // Three documents rather than six confirm the single run.
    EXPECT_EQ(codigosEnviados(), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(log().contains("Processo: [PROC]"));
}

TEST_F(Comando, ModuleHelpersOverTheServer) {
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('12345', 1, 1, "
        "' C:\\ZK\\Trab ')");
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('22222', 1, 2, "
        "'/var/qxs/trab/')");
    auto modulo = criaModulo();
    // Blanks around the stored path are dropped, the drive letter becomes the folder from
    // QXS_DRIVE_ROOT, and backslashes turn into slashes with one at the end.
    EXPECT_EQ(modulo->RetornaDirTrabalho(), qEnvironmentVariable("QXS_DRIVE_ROOT") + "/ZK/Trab/");
    // The dealer number is read on each call, so one module can be switched to another dealer.
    modulo->sPbNumeroDN = "22222";
    EXPECT_EQ(modulo->RetornaDirTrabalho(), "/var/qxs/trab/");
    // A null, blank or missing working folder is the drive's root, never the file system's.
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('33333', 1, 3, "
        "null)");
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('44444', 1, 4, "
        "'   ')");
    // The first has a null folder, the second a blank one, and the third has no row at all.
    for (const char *dn : {"33333", "44444", "55555"}) {
        modulo->sPbNumeroDN = dn;
        EXPECT_EQ(modulo->RetornaDirTrabalho(), qEnvironmentVariable("QXS_DRIVE_ROOT") + "/") << dn;
    }
    EXPECT_EQ(modulo->slPvListaErros, QStringList({"EXCEPTION", "ERROR"}));
    EXPECT_TRUE(modulo->EncontrouIndicativoErro("<ERROR/>"));
    // The same database file is refused as Informix and accepted as Firebird, so the letter really
    // selects the driver.
    EXPECT_FALSE(modulo->ConectaOrigem("I", "", servidor.banco().path(), "", ""));
    EXPECT_TRUE(modulo->ConectaOrigem("F", "", servidor.banco().path(), "", ""));
    EXPECT_FALSE(modulo->ConectaOrigemQualquer());
    EXPECT_EQ(rtl::dateOf(modulo->DataHoraBD()), modulo->DataBD());
    EXPECT_EQ(TdmSvColExp::SetEnvVarValue("QXS_TESTE_ENVIO", "v1"), 0);
    EXPECT_EQ(TdmSvColExp::GetEnvVarValue("QXS_TESTE_ENVIO"), "v1");
    // A variable name may not contain an equals sign, so the system call fails and its error
    // number comes back.
    EXPECT_NE(TdmSvColExp::SetEnvVarValue("A=B", "v"), 0);
}

}  // namespace
}  // namespace qxs::services::testing
