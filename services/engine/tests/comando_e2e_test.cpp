// Command processing through the real application server with the test steps of the monitor row and the
// documents: the outcome table, errors that leave the command pending, a server that stops in the middle,
// the queue's order and dealer, the written columns and the log lines.

#include "envio_fixture.h"
#include "rtl/convert.h"
#include "services/prepara_ws.h"

namespace qxs::services::testing {
namespace {

const QString kSqlTresCodigos =
    QStringLiteral("select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");

class Comando : public Envio {
protected:
    // The status and DESCRSTAT of a command ("null" for NULL).
    QString situacao(int id) {
        return linhas(QStringLiteral("select STATUS, DESCRSTAT from QXS_COMANDO where ID = %1").arg(id))
            .value(0);
    }
    // A source of three documents (codes 1, 2, 3) for the record R1 of process PROC.
    void tresDocumentos() {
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

    Roteiro roteiro;
};

TEST_F(Comando, NoPendingCommandCallsOnlyTheMonitorStepAndWritesNoLogLine) {
    comando(1, kProcesso, {}, "99999");
    auto modulo = criaModulo(roteiro);
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(roteiro.monitor, QStringList({kDealer}));
    EXPECT_TRUE(roteiro.codigos.isEmpty());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(situacao(1), "null|null");
}

TEST_F(Comando, OutcomeTable) {
    tresDocumentos();
    registro("VAZIO", "select ID from ORIGEM where ID = 0", 1, 3, "F", "SEMDADOS");
    mapeiaPadrao("VAZIO", "SEMDADOS");
    registro("A_FALHA", "select ID from NAO_EXISTE", 1, 3, "F", "PRIMEIRO");
    mapeiaPadrao("A_FALHA", "PRIMEIRO");
    registro("B_OK", kSqlTresCodigos, 1, 3, "F", "PRIMEIRO");
    mapeiaPadrao("B_OK", "PRIMEIRO");
    executa("insert into QXS_PROCESSOS (PROCESSO) values ('SEMREGISTROS')");

    struct Caso {
        const char *nome;
        QString processo;
        QStringList resultados;
        QString situacao;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"all documents succeed", kProcesso, {}, "S|null", {"1", "2", "3"}},
        {"a process without records", "SEMREGISTROS", {}, "S|null", {}},
        {"no source rows", "SEMDADOS", {}, "E|Não existem dados a preparar (e0001)", {}},
        {"first record fails, second succeeds",
         "PRIMEIRO",
         {},
         "E|Erro na Execução do SQL!",
         {"1", "2", "3"}},
        {"a middle document fails", kProcesso, {"0", "1", "0"}, "E|documento 2 recusado", {"1", "2", "3"}},
        {"a middle document raises",
         kProcesso,
         {"0", "erro:sem rota 'x'", "0"},
         "E|sem rota 'x'",
         {"1", "2", "3"}},
        {"the only failing document is the first", kProcesso, {"erro:caiu"}, "E|caiu", {"1", "2", "3"}},
    };
    int id = 100;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        comando(++id, caso.processo);
        roteiro = Roteiro();
        roteiro.resultados = caso.resultados;
        auto modulo = criaModulo(roteiro);
        EXPECT_TRUE(modulo->ExecutaComando(false)) << modulo->Desc_Exception.toStdString();
        EXPECT_EQ(situacao(id), caso.situacao);
        EXPECT_EQ(roteiro.codigos, caso.codigos);
    }
}

TEST_F(Comando, ErrorsThatRaiseLeaveTheCommandPendingUntilTheyAreMended) {
    tresDocumentos();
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
        auto modulo = criaModulo(roteiro);
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_FALSE(modulo->ExecutaComando(false));
            EXPECT_TRUE(modulo->Desc_Exception.contains(caso.texto)) << modulo->Desc_Exception.toStdString();
            EXPECT_EQ(situacao(7), "null|null");
        }
    }
    // The compile error was written as soon as the module had its log file.
    const QStringList compilacao = log().filter("Erro ao compilar funções: [");
    ASSERT_EQ(compilacao.size(), 1);
    EXPECT_TRUE(compilacao[0].startsWith("Erro ao compilar funções: [Linha 5, coluna "))
        << compilacao[0].toStdString();

    // Once the function is fixed, the module made again (as the sender's restart makes it) closes it.
    executa("delete from QXS_FUNCAO");
    funcao(1, "function Formata(v: String): String;\nbegin\n  Result := '#' + v;\nend;");
    auto modulo = criaModulo(roteiro);
    EXPECT_TRUE(modulo->ExecutaComando(false)) << modulo->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(7), "S|null");
    EXPECT_EQ(linhas("select VALOR from QXS_ENVIO where NOMESUBCAMPO = 'ID' order by CODIGO"),
              QStringList({"#1", "#2", "#3"}));
}

TEST_F(Comando, AFailingMonitorStepLeavesTheCommandUnchanged) {
    tresDocumentos();
    comando(3, kProcesso);
    roteiro.monitorFalha = true;
    auto modulo = criaModulo(roteiro);
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_EQ(modulo->Desc_Exception, "monitor fora");
    EXPECT_EQ(situacao(3), "null|null");
    EXPECT_TRUE(roteiro.codigos.isEmpty());
}

TEST_F(Comando, AStatusUpdateThatFailsLeavesTheCommandPendingWithTheServersText) {
    tresDocumentos();
    comando(6, kProcesso);
    executa("create exception E_COMANDO_FECHADO 'comando fechado para teste'");
    executa(
        "create trigger T_COMANDO_FECHADO for QXS_COMANDO before update as begin exception "
        "E_COMANDO_FECHADO; "
        "end");
    auto modulo = criaModulo(roteiro);
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_TRUE(modulo->Desc_Exception.contains("comando fechado para teste"))
        << modulo->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(6), "null|null");
    EXPECT_FALSE(log().contains("Retorno [0]"));
}

TEST_F(Comando, AServerStoppedInTheMiddleLeavesTheCommandPendingForTheRestartedSender) {
    tresDocumentos();
    comando(5, kProcesso);
    roteiro.aoDocumento = [&] {
        if (roteiro.codigos.size() == 2) servidor.noHost([&] { servidor.host().pause(); });
    };
    auto modulo = criaModulo(roteiro);
    EXPECT_FALSE(modulo->ExecutaComando(false));
    EXPECT_FALSE(modulo->Desc_Exception.isEmpty());
    servidor.noHost([&] { servidor.host().resume(); });

    // The restarted sender connects again and makes a new engine module.
    ASSERT_TRUE(conexao.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                        .pDataBase = client::kTipoDataSnap,
                                        .pPorta = QString::number(servidor.porta())}))
        << conexao.sPbMensagem.toStdString();
    EXPECT_EQ(situacao(5), "null|null");
    Roteiro depois;
    auto reiniciado = criaModulo(depois);
    EXPECT_TRUE(reiniciado->ExecutaComando(false)) << reiniciado->Desc_Exception.toStdString();
    EXPECT_EQ(situacao(5), "S|null");
    EXPECT_EQ(depois.codigos, QStringList({"1", "2", "3"}));
}

TEST_F(Comando, TheLowestIdOfTheDealerGoesFirstAndOtherDealersAreNeverTouched) {
    tresDocumentos();
    comando(30, kProcesso);
    comando(10, kProcesso, {}, "99999");
    comando(20, kProcesso);
    auto modulo = criaModulo(roteiro);
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(linhas("select ID, coalesce(STATUS, '-') from QXS_COMANDO order by ID"),
              QStringList({"10|-", "20|S", "30|-"}));
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(linhas("select ID, coalesce(STATUS, '-') from QXS_COMANDO order by ID"),
              QStringList({"10|-", "20|S", "30|S"}));
    EXPECT_EQ(linhas("select count(*) from QXS_ENVIO where NUMERO_DN = '99999'"), QStringList({"0"}));
}

TEST_F(Comando, TheRowsTimesAndAQuotedDescriptionAreWritten) {
    tresDocumentos();
    comando(9, kProcesso, "  ");
    roteiro.resultados = {"erro:falha d'água"};
    auto modulo = criaModulo(roteiro);
    const rtl::DateTime antes = modulo->DataHoraBD();
    EXPECT_TRUE(modulo->ExecutaComando(false));
    EXPECT_EQ(situacao(9), "E|falha d'água");
    const QStringList tempos = linhas("select DATAHORA_ENV, DATAHORA_RET from QXS_COMANDO where ID = 9");
    ASSERT_EQ(tempos.size(), 1);
    const rtl::DateTime envio = rtl::strToDateTime(tempos[0].section('|', 0, 0));
    const rtl::DateTime retorno = rtl::strToDateTime(tempos[0].section('|', 1, 1));
    EXPECT_GE(envio, rtl::dateOf(antes));
    EXPECT_GE(retorno, envio);
    EXPECT_NE(tempos[0].section('|', 0, 0), "02/01/2020 03:04:05");
}

TEST_F(Comando, TheLogLinesOfACommandInOrder) {
    tresDocumentos();
    registro("R0", "select ID from NAO_EXISTE");
    mapeia("R0", {{1}});
    comando(4, kProcesso, "77");
    executa(
        "update QXS_REGISTROS set SQL_REGISTRO = 'select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM "
        "where "
        "ID <> <!COMPLE> order by ORDEM' where NOME_REGISTRO = 'R1'");
    auto modulo = criaModulo(roteiro);
    EXPECT_TRUE(modulo->ExecutaComando(false));
    const QStringList linhasLog = log();
    ASSERT_GE(linhasLog.size(), 3);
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
            "Criou XML: [PROC]  Registro: [R1]  PID: [1]  PIDComando: [4]",
            "Criou XML: [PROC]  Registro: [R1]  PID: [2]  PIDComando: [4]",
            "Criou XML: [PROC]  Registro: [R1]  PID: [3]  PIDComando: [4]",
            "Registro: [R1]  WS: [3]",
            "Retorno [1]",
            kLinhaHifens,
        }));
    EXPECT_EQ(horaBanco.size(), QStringLiteral("17/12/2026 23:59:59").size()) << horaBanco.toStdString();
    EXPECT_EQ(situacao(4), "E|Erro na Execução do SQL!");
}

TEST_F(Comando, TheDueRowsOfTodaysScheduleRunAsProcesses) {
    tresDocumentos();
    registro("X", "select ID from NAO_EXISTE", 1, 3, "F", "FALHA");
    mapeiaPadrao("X", "FALHA");
    for (const char *linha : {"'2000-01-01 08:00:00', 'PROC'", "'2000-01-01 09:00:00', 'PROC'",
                              "'2000-01-01 08:00:00', 'FALHA'", "'2999-01-01 08:00:00', 'PROC'"})
        executa(QStringLiteral("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values (%1)").arg(linha));
    auto modulo = criaModulo(roteiro);
    EXPECT_EQ(modulo->ProcessaProcessos(false), 1);
    EXPECT_EQ(
        linhas("select PROCESSO, extract(year from DATAHORA), coalesce(STATUS, '-') from QXS_AGENDA_DIA "
               "order by PROCESSO, DATAHORA"),
        QStringList({"FALHA|2000|E", "PROC|2000|S", "PROC|2000|S", "PROC|2999|-"}));
    EXPECT_EQ(roteiro.codigos, QStringList({"1", "2", "3"}));
    EXPECT_TRUE(log().contains("Processo: [PROC]"));
}

TEST_F(Comando, TheSeamsStepsAreRequired) {
    PassosEnvio semMonitor = passos(roteiro);
    semMonitor.Sinaliza_Atividade_Monitor = nullptr;
    EXPECT_THROW(TdmSvColExp(conexao, semMonitor), std::invalid_argument);
    PassosEnvio semDocumento = passos(roteiro);
    semDocumento.CriaEnviaXML = nullptr;
    EXPECT_THROW(TdmSvColExp(conexao, semDocumento), std::invalid_argument);
}

TEST_F(Comando, ModuleHelpersOverTheServer) {
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('12345', 1, 1, "
        "' C:\\ZK\\Trab ')");
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_TRABALHO) values ('22222', 1, 2, "
        "'/var/qxs/trab/')");
    auto modulo = criaModulo(roteiro);
    EXPECT_EQ(modulo->RetornaDirTrabalho(), qEnvironmentVariable("QXS_DRIVE_ROOT") + "/ZK/Trab/");
    modulo->sPbNumeroDN = "22222";
    EXPECT_EQ(modulo->RetornaDirTrabalho(), "/var/qxs/trab/");
    EXPECT_EQ(modulo->slPvListaErros, QStringList({"EXCEPTION", "ERROR"}));
    EXPECT_TRUE(modulo->EncontrouIndicativoErro("<ERROR/>"));
    EXPECT_FALSE(modulo->ConectaOrigem("I", "", servidor.banco().path(), "", ""));
    EXPECT_TRUE(modulo->ConectaOrigem("F", "", servidor.banco().path(), "", ""));
    EXPECT_FALSE(modulo->ConectaOrigemQualquer());
    EXPECT_EQ(rtl::dateOf(modulo->DataHoraBD()), modulo->DataBD());
    EXPECT_EQ(TdmSvColExp::SetEnvVarValue("QXS_TESTE_ENVIO", "v1"), 0);
    EXPECT_EQ(TdmSvColExp::GetEnvVarValue("QXS_TESTE_ENVIO"), "v1");
    EXPECT_NE(TdmSvColExp::SetEnvVarValue("A=B", "v"), 0);
}

}  // namespace
}  // namespace qxs::services::testing
