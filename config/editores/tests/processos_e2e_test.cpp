// The processes editor's logic through the real application server: the field mappings, the trigger links,
// the record's queries on its source database, the free query, the script file and the record's test with
// scripted answers (a command for the dealer's sender, a build, a post to the automaker's endpoint) and the
// listener pass.

#include <QDir>
#include <QFile>

#include "config/testing/respostas_roteirizadas.h"
#include "config/xml_logica.h"
#include "envio_fixture.h"
#include "processos.h"
#include "qstring_printer.h"
#include "schema_testing/test_database.h"

namespace qxs::config {
namespace {

using services::ValorInteiro;
using services::ValorTexto;
using services::testing::Envio;
using services::testing::kDealer;
using services::testing::kProcesso;
using services::testing::Resposta;
using testing::RespostasRoteirizadas;
using utility::BotaoNao;
using utility::BotaoSim;

// The record's query: one document per source row, the complement bound in place of its mark.
const QString kSqlOrigem = QStringLiteral(
    "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM where NOME <> <!COMPLE> order by ORDEM");

// Fixture with one dealer, one process and the record R1, opened in the editor's logic. Tests that
// change configuration tables directly close and reopen the form, or reopen the dataset, so that
// the lists pick up the new rows.
class Processos : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        // The dealer's work folder is the test's own, where the "Enviado" and "Recebido" documents
        // are later looked up.
        executa(
            "insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, DIRETORIO_TRABALHO) values (1, 1, :DN, "
            ":T)",
            {ValorTexto("DN", kDealer), ValorTexto("T", pastaTrabalho())});
        // The record and its mappings must exist before FormShow opens the lists below.
        registro("R1", kSqlOrigem);
        mapeiaPadrao("R1");
        modulo = criaModulo();
        logica = std::make_unique<LogicaProcessos>(*modulo);
        logica->FormShow();
        // The tests act on the current process without selecting it, so the wrong one here would
        // make their later checks meaningless.
        ASSERT_EQ(modulo->cdsProcesso.field("PROCESSO").asString(), kProcesso);
    }
    // The id is also stored as ORDEM, the column kSqlOrigem sorts by, so rows come out in id
    // order.
    void origem(int id, const QString &nome) {
        executa(
            "insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (:ID, :NOME, 'S', 1, 1, "
            ":ID)",
            {ValorInteiro("ID", id), ValorTexto("NOME", nome)});
    }
    // Dumps the stored mappings of R1 sorted by field code and position, so that a missing or
    // doubled mapping changes the list.
    QStringList mapeamentos() {
        return linhas(
            "select CODIGO_WS_CAMPO, POSICAO_NO_SQL, PREENCHER, VALOR_DEFAULT from QXS_CAMPOS_REGISTROS "
            "where NOME_REGISTRO = 'R1' order by CODIGO_WS_CAMPO, POSICAO_NO_SQL");
    }
    // Reads by row number instead of walking the cursor. A missing list gives "<nenhum>", so it
    // cannot pass for an empty one.
    QStringList nomes(dataset::ClientDataSet *cds) {
        QStringList saida;
        if (!cds) return {"<nenhum>"};
        const int coluna = dataset::fieldIndex(cds->fieldDefs(), "NOME");
        for (int i = 0; i < cds->recordCount(); ++i) saida << cds->valueAt(i, coluna).toString();
        return saida;
    }
    // Shows BANCO beside the name, because two triggers may share a name and differ only in that
    // column.
    QStringList ligacoes() {
        return linhas(
            "select PG.PROCESSO, G.NOME, G.BANCO from QXS_PROCESSO_GATILHO PG join QXS_GATILHO G on "
            "G.ID_GATILHO = PG.ID_GATILHO order by 1, 2, 3");
    }

    // logica is built on *modulo and declared after it, so it is destroyed first.
    std::unique_ptr<services::TdmSvColExp> modulo;
    std::unique_ptr<LogicaProcessos> logica;
};

// Three of the nine mappings are removed and must come back with position 0 and 'N'. The six that
// stayed keep their own values, such as 'S' with XMLMSG for field 2 and position 4 for field 6.
// The extra field of service 4 reuses code 1, so a lookup by field code alone would mix the two
// services.
TEST_F(Processos, IncluirTodosAddsOnlyTheMissingMappingsOfTheRecordsService) {
    executa("delete from QXS_CAMPOS_REGISTROS where CODIGO_WS_CAMPO in (3, 5, 9)");
    // Another service's fields are not offered.
    arvore({{4, 1, "OUTRO", "OUTRO", "U", 1, "N"}});
    logica->DBNavigator4Click();
    logica->btnTodosClick();
    EXPECT_EQ(mapeamentos(),
              QStringList({"1|0|null|null", "2|0|S|XMLMSG", "3|0|N|null", "4|1|null|null", "5|0|N|null",
                           "6|4|null|null", "7|5|null|null", "8|0|null|null", "9|0|N|null"}));
    EXPECT_EQ(logica->arvore().size(), 9);
    // A second press finds nothing missing and must not duplicate any mapping.
    logica->btnTodosClick();
    EXPECT_EQ(mapeamentos().size(), 9);
}

// Service code 0 is a real key here. If it were treated as "no service", R0 would be offered the
// fields of the other services as well.
TEST_F(Processos, ARecordOfWebServiceZeroIsOfferedOnlyThatServicesFields) {
    executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (0, 'AliveTest')");
    arvore({{0, 1, "REQUEST", "REQUEST", "U", 1, "N"}, {0, 2, "REQUEST", "NAME", "U", 1, "A"}});
    registro("R0", "select 1 from RDB$DATABASE", 1, 0);
    // R0 was inserted behind the open form, so the lists are reopened before it can be located.
    logica->FormClose();
    logica->FormShow();
    ASSERT_TRUE(modulo->cdsRegistro.locate("NOME_REGISTRO", db::Value("R0")));
    // The offered fields follow the current record: two for R0, and nine again once the cursor is
    // back on R1.
    EXPECT_EQ(modulo->cdsWSCampos.recordCount(), 2);
    logica->btnTodosClick();
    EXPECT_EQ(linhas("select CODIGO_WS, CODIGO_WS_CAMPO from QXS_CAMPOS_REGISTROS where NOME_REGISTRO = 'R0' "
                     "order by 2"),
              QStringList({"0|1", "0|2"}));
    // Back on R1 (service 3): its nine fields.
    ASSERT_TRUE(modulo->cdsRegistro.locate("NOME_REGISTRO", db::Value("R1")));
    EXPECT_EQ(modulo->cdsWSCampos.recordCount(), 9);
}

// The lists show a trigger name once even when it exists for two values of BANCO. Including or
// excluding that name therefore has to touch both rows, ids 1 and 2, and only for the current
// process.
TEST_F(Processos, TriggerLinksOfANameForTwoKindsAndExcluirKeepsOtherProcesses) {
    executa("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO) values (1, 'TG_OS', 'O')");
    executa("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO) values (2, 'TG_OS', 'F')");
    // The doubled quote is SQL escaping; the stored name is TG_D'AGUA, which checks that a quote
    // in a name does no harm in the lists.
    executa("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO) values (3, 'TG_D''AGUA', 'F')");
    executa("insert into QXS_PROCESSOS (PROCESSO) values ('OUTRO')");
    executa("insert into QXS_PROCESSO_GATILHO (ID_GATILHO, PROCESSO) values (1, 'OUTRO')");
    executa("insert into QXS_PROCESSO_GATILHO (ID_GATILHO, PROCESSO) values (2, 'OUTRO')");
    executa("insert into QXS_PROCESSO_GATILHO (ID_GATILHO, PROCESSO) values (3, :P)",
            {ValorTexto("P", kProcesso)});
    logica->FormClose();
    logica->FormShow();
    ASSERT_TRUE(modulo->cdsProcesso.locate("PROCESSO", db::Value(kProcesso)));
    // The first list holds the names linked to the process, the second those still available to
    // it.
    EXPECT_EQ(nomes(logica->cdsPvGrGatilho()), QStringList({"TG_D'AGUA"}));
    EXPECT_EQ(nomes(logica->cdsPvGatilho()), QStringList({"TG_OS"}));

    logica->cdsPvGatilho()->first();
    // One click on TG_OS creates two links, one for 'F' and one for 'O'. The links of OUTRO to the
    // same triggers stay as they were.
    logica->btnIncluirClick();
    EXPECT_EQ(ligacoes(), QStringList({"OUTRO|TG_OS|F", "OUTRO|TG_OS|O", kProcesso + "|TG_D'AGUA|F",
                                       kProcesso + "|TG_OS|F", kProcesso + "|TG_OS|O"}));
    EXPECT_EQ(nomes(logica->cdsPvGrGatilho()), QStringList({"TG_D'AGUA", "TG_OS"}));
    // A null list would yield "<nenhum>", so an empty result means the list is open and has no
    // rows.
    EXPECT_TRUE(nomes(logica->cdsPvGatilho()).isEmpty());

    // The list is fetched and positioned again, since the inclusion changed its contents.
    // Excluding the name removes both of this process's links and makes it available again.
    ASSERT_TRUE(logica->cdsPvGrGatilho()->locate("NOME", db::Value("TG_OS")));
    logica->btnExcluirClick();
    EXPECT_EQ(ligacoes(), QStringList({"OUTRO|TG_OS|F", "OUTRO|TG_OS|O", kProcesso + "|TG_D'AGUA|F"}));
    EXPECT_EQ(nomes(logica->cdsPvGatilho()), QStringList({"TG_OS"}));

    // The other process sees its own links.
    ASSERT_TRUE(modulo->cdsProcesso.locate("PROCESSO", db::Value("OUTRO")));
    // Moving to another process is enough for both lists to change; the form is not reopened.
    EXPECT_EQ(nomes(logica->cdsPvGrGatilho()), QStringList({"TG_OS"}));
    EXPECT_EQ(nomes(logica->cdsPvGatilho()), QStringList({"TG_D'AGUA"}));
}

// A record's queries run on the database named in its CONEXAO, here a second one with a table the
// main database does not have. The three parts cover a working connection, a statement the source
// refuses and a path that does not exist.
TEST_F(Processos, SourceQueriesOnASecondDatabaseAndAWrongPath) {
    schema::testing::TestDatabase segundo;
    {
        // The connection is limited to this block, so it is closed before the server opens the
        // same database.
        db::Connection c = segundo.connect();
        c.execute("create table FONTE (CODIGO integer, NOME varchar(10))");
        c.execute("insert into FONTE values (7, 'sete')");
    }
    // The listener query looks for CODIGO 0 while the only row has 7, so it succeeds with no rows.
    executa(
        "update QXS_REGISTROS set CONEXAO = :C, SQL_REGISTRO = 'select CODIGO, NOME from FONTE', "
        "SQL_LISTENER = 'select NOME as COMPLEMENTO from FONTE where CODIGO = 0' where NOME_REGISTRO = 'R1'",
        {ValorTexto("C", segundo.path())});
    logica->FormClose();
    logica->FormShow();
    {
        RespostasRoteirizadas respostas;
        // One message is scripted for three clicks: the connection test reports success, while the
        // two queries just fill the result list.
        respostas.mensagem("Conexão Ok!");
        logica->btnTesteClick();
        logica->btnExecutaClick();
        logica->btnExecutaListenerClick();
    }
    // Both queries share cdsOrigem, so after the third click it holds the listener's result. Its
    // column title is the position, counted from 1, followed by the name.
    dataset::ClientDataSet &resultado = modulo->cdsOrigem;
    ASSERT_TRUE(resultado.isActive());
    EXPECT_EQ(dataset::displayName(resultado.fieldDefs()[0]), "1 - COMPLEMENTO");
    EXPECT_TRUE(resultado.isEmpty());

    {
        // A statement the source refuses shows the transport's class of the error.
        executa("update QXS_REGISTROS set SQL_REGISTRO = 'select X from FONTE'");
        // The statement was changed directly in the table; reopening the list makes the form see
        // it.
        modulo->cdsRegistro.close();
        modulo->cdsRegistro.open();
        RespostasRoteirizadas respostas;
        respostas.mensagemComecando("Erro na Execução do SQL\rDbError : ");
        logica->btnExecutaClick();
    }
    executa("update QXS_REGISTROS set CONEXAO = :C",
            {ValorTexto("C", servidor.pasta().file("nao/existe.fdb"))});
    logica->FormClose();
    logica->FormShow();
    RespostasRoteirizadas respostas;
    // Two identical messages, because running the query also has to connect and reports the same
    // failure as the connection test.
    respostas.mensagem("Erro na Tentativa de Conexão!").mensagem("Erro na Tentativa de Conexão!");
    logica->btnTesteClick();
    logica->btnExecutaClick();
}

// Spaces, line breaks and tabs alone count as no query at all.
TEST_F(Processos, ABlankListenerQueryIsRefusedWithoutConnecting) {
    // The connection would fail: only the refusal is shown.
    executa("update QXS_REGISTROS set SQL_LISTENER = :S, CONEXAO = '/nao/existe.fdb'",
            {ValorTexto("S", " \r\n\t")});
    logica->FormClose();
    logica->FormShow();
    RespostasRoteirizadas respostas;
    respostas.mensagem("Sem SQL definido para o listener!");
    logica->btnExecutaListenerClick();
    // The result list was not even opened, unlike a query that runs and finds nothing.
    EXPECT_FALSE(modulo->cdsOrigem.isActive());
}

TEST_F(Processos, FreeQueryOpenExecAndCopy) {
    // The free query's text lives in this row, so it has to exist before param.edit() can work on
    // it.
    executa("insert into QXS_PARAMETROS (ID) values (1)");
    logica->FormClose();
    logica->FormShow();
    dataset::ClientDataSet &param = modulo->cdsParam;
    param.edit();
    param.field("SQL_LIVRE_INTEGRADOR").setAsString("insert into ORIGEM (ID, NOME) values (5, 'cinco')");
    // The test does not post the edit: the button itself stores the text and then runs it, which
    // the two checks below confirm.
    logica->btnExecIClick();
    EXPECT_EQ(linhas("select NOME from ORIGEM"), QStringList({"cinco"}));
    EXPECT_EQ(linhas("select SQL_LIVRE_INTEGRADOR from QXS_PARAMETROS"),
              QStringList({"insert into ORIGEM (ID, NOME) values (5, 'cinco')"}));

    origem(6, "seis");
    param.edit();
    // The alias matters: the open query offers the CAMPO_BLOB value of its first row for the
    // clipboard, here "cinco".
    param.field("SQL_LIVRE_INTEGRADOR").setAsString("select NOME as CAMPO_BLOB, ID from ORIGEM order by ID");
    const LogicaProcessos::ResultadoOpen aberto = logica->btnOpenIClick();
    EXPECT_TRUE(aberto.aberto);
    EXPECT_TRUE(aberto.temAreaTransferencia);
    EXPECT_EQ(aberto.areaTransferencia, "cinco");
    EXPECT_TRUE(aberto.barraStatus.startsWith("Tempo de execução: ")) << aberto.barraStatus.toStdString();
    // The cursor is put on the last row to show that the copy does not depend on it. The copy
    // takes the first column of each row, leaves out ID, ends each line with CR LF and finishes on
    // row 1.
    logica->cdsLivre()->last();
    EXPECT_EQ(logica->btnCopiaClick(), "cinco\r\nseis\r\n");
    EXPECT_EQ(logica->cdsLivre()->recNo(), 1);

    param.edit();
    param.field("SQL_LIVRE_INTEGRADOR").setAsString("update NAO_EXISTE set A = 1");
    RespostasRoteirizadas respostas;
    // An empty beginning matches any text, so the server's message is accepted here and its
    // content is checked afterwards through vistos().
    respostas.mensagemComecando("").mensagemComecando("Memória inicial utilizada: ");
    logica->btnExecIClick();
    logica->btnMemoriaClick();
    ASSERT_EQ(respostas.vistos().size(), 2);
    EXPECT_TRUE(respostas.vistos().first().texto.contains("NAO_EXISTE"))
        << respostas.textos().join('|').toStdString();
    EXPECT_TRUE(respostas.vistos().last().texto.contains("K Memória atual utilizada: "));
}

// The script's third statement names a table that does not exist. The first two inserts are valid
// on their own, so an empty ORIGEM afterwards shows that the whole file is undone when one command
// fails.
TEST_F(Processos, AScriptChosenForTheFormRunsWholeOrNotAtAll) {
    const QString arquivo = servidor.pasta().file("carga.sql");
    {
        // The inner block closes the file, so its contents are on disk before the script is run.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "insert into ORIGEM (ID) values (1);\ninsert into ORIGEM (ID) values (2);\n"
            "insert into NAO_EXISTE (ID) values (3);\n");
    }
    {
        RespostasRoteirizadas respostas;
        // The file dialog is answered with an accepted choice and the path. The error then gives
        // the command's number and its line, both 3 because each statement has a line of its own.
        respostas.janela(kJanelaAbreArquivo, RespostaModal{true, arquivo, 0})
            .mensagemComecando("Erro no comando 3 do arquivo (linha 3):\r\n");
        logica->btnExecArqIClick();
    }
    EXPECT_TRUE(linhas("select ID from ORIGEM").isEmpty());
    {
        RespostasRoteirizadas respostas;
        // A cancelled file dialog ends the action, with no further message scripted.
        respostas.janela(kJanelaAbreArquivo, RespostaModal{false, {}, 0});
        logica->btnExecArqIClick();
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("insert into ORIGEM (ID) values (1);\n");
    // This QFile stays in scope during the run, so it must be closed explicitly for the text to be
    // flushed.
    f.close();
    RespostasRoteirizadas respostas;
    respostas.janela(kJanelaAbreArquivo, RespostaModal{true, arquivo, 0})
        .mensagem("Arquivo: [" + arquivo + "] processado!");
    logica->btnExecArqIClick();
    EXPECT_EQ(linhas("select ID from ORIGEM"), QStringList({"1"}));
}

// ---- The record's test

TEST_F(Processos, TestarViaComandoQueuesOnePendingCommandThatTheDealersSenderTakes) {
    // Two source rows, one of them named exactly like the complement used below, so that the
    // query's "NOME <> complement" has something to leave out.
    origem(1, "um");
    origem(2, "O'X");
    {
        RespostasRoteirizadas respostas;
        // The quote in the complement has to survive the prompt, the command row and finally the
        // source query.
        respostas.mensagem("Testar via QXS_COMANDO?", BotaoSim).texto("Complemento", QStringLiteral("O'X"));
        logica->btnTestarClick();
        EXPECT_EQ(respostas.vistos().at(1).titulo, "Complemento do SQL");
    }
    EXPECT_EQ(logica->sPbCompSQL(), "O'X");
    // A null STATUS marks the command as pending; the sender turns it into 'S' below.
    EXPECT_EQ(linhas("select PROCESSO, COMPLEMENTO_SQL, NUMERO_DN, STATUS from QXS_COMANDO"),
              QStringList({kProcesso + "|O'X|" + kDealer + "|null"}));
    // The one-hour window confirms that the command is stamped with the current time without
    // depending on how fast the test runs.
    EXPECT_EQ(
        linhas("select count(*) from QXS_COMANDO where DATAHORA_ENV > dateadd(-1 hour to current_timestamp)"),
        QStringList({"1"}));
    // Queueing alone sends nothing; the post belongs to the sender.
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    // The dealer's sender takes it: the complement excludes the second row.
    EXPECT_TRUE(criaModulo()->ExecutaComando(false));
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO"), QStringList({"S"}));
    // Row 2 is named O'X and is excluded by the complement, so only code 1 goes out.
    EXPECT_EQ(codigosEnviados(), QStringList({"1"}));
    EXPECT_EQ(endpoint.pedidos().size(), 1);
}

// The 60-character complement does not fit the command's column. The insert fails on the server,
// its text is shown as an error dialog and no command is left behind.
TEST_F(Processos, AComplementTooLongForTheCommandGetsTheServersError) {
    RespostasRoteirizadas respostas;
    respostas.mensagem("Testar via QXS_COMANDO?", BotaoSim)
        .texto("Complemento", QString(60, u'x'))
        .mensagemComecando("");
    logica->btnTestarClick();
    EXPECT_EQ(respostas.vistos().last().tipoDialogo, utility::TipoDialogo::Erro);
    EXPECT_TRUE(respostas.vistos().last().texto.contains("truncation"))
        << respostas.textos().join('|').toStdString();
    EXPECT_TRUE(linhas("select ID from QXS_COMANDO").isEmpty());
}

TEST_F(Processos, TestarViaComandoWithoutDealerNumberIsRefused) {
    // SetUp left a dealer number in the module, so clearing it imitates a user whose dealer has
    // none.
    modulo->sPbNumeroDN.clear();
    RespostasRoteirizadas respostas;
    // The refusal comes right after the first answer, before any complement is asked for.
    respostas.mensagem("Testar via QXS_COMANDO?", BotaoSim)
        .mensagem("A empresa/revenda do usuário não possui Número DN (ZKB_PARAMETRO).");
    logica->btnTestarClick();
    EXPECT_TRUE(linhas("select ID from QXS_COMANDO").isEmpty());
}

// Three runs of the same button, in an order that matters: the second stages the rows that the
// third reuses, and the file counts build up from one run to the next.
TEST_F(Processos, ALocalTestBuildsOnlyOrSendsOrStopsAtTheConfirmation) {
    origem(1, "um");
    // Scripts the questions shared with a full send, in the order they appear. No source row is
    // named "nada", so this complement excludes nothing and row 1 remains.
    const auto ateConfirmar = [](RespostasRoteirizadas &r) -> RespostasRoteirizadas & {
        return r.mensagem("Testar via QXS_COMANDO?", BotaoNao)
            .mensagem("Excluir registros da tabela QXS_ENVIO?", BotaoSim)
            .texto("Complemento", QStringLiteral("nada"))
            .mensagem("Apenas visualizar XML?", BotaoNao);
    };
    {
        // No to the confirmation: nothing built, nothing sent.
        RespostasRoteirizadas respostas;
        ateConfirmar(respostas).mensagem("Confirma enviar XML ao Servidor?", BotaoNao);
        logica->btnTestarClick();
    }
    // Declining the confirmation leaves no document, no post and no log row, although the earlier
    // questions were answered as for a real send.
    EXPECT_TRUE(arquivos("Enviado").isEmpty());
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    EXPECT_TRUE(linhas("select ID_COMANDO from QXS_LOG").isEmpty());

    QStringList visto;
    // Keeps the viewer's texts for the checks: first the document that was built, then the answer
    // received.
    const auto viewer = [&visto](JanelaModal &janela) {
        visto = janela.textos;
        return RespostaModal{true, {}, 0};
    };
    {
        // Build only: the document under "Enviado", the viewer with an empty "XML Retorno".
        RespostasRoteirizadas respostas;
        // Choosing to view only skips the send confirmation and goes straight to the viewer.
        respostas.mensagem("Testar via QXS_COMANDO?", BotaoNao)
            .mensagem("Excluir registros da tabela QXS_ENVIO?", BotaoSim)
            .texto("Complemento", QStringLiteral("nada"))
            .mensagem("Apenas visualizar XML?", BotaoSim)
            .janela(kJanelaXml, viewer);
        logica->btnTestarClick();
    }
    EXPECT_EQ(arquivos("Enviado").size(), 1);
    // Nothing was received: the received file is empty.
    ASSERT_EQ(arquivos("Recebido").size(), 1);
    const QString recebido = texto(pastaTrabalho() + "/Recebido/" + arquivos("Recebido").first());
    EXPECT_TRUE(recebido.trimmed().isEmpty()) << recebido.toStdString();
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    ASSERT_EQ(visto.size(), 2);
    EXPECT_TRUE(visto[0].contains("<ORDER ID=\"1\"")) << visto[0].toStdString();
    EXPECT_TRUE(visto[1].trimmed().isEmpty()) << visto[1].toStdString();

    {
        // Sent from the staged rows already there (no complement asked): the answer under "Recebido", the log
        // row, both documents in the viewer.
        endpoint.padrao({200, "<MESSAGE><RESULT>aceito</RESULT></MESSAGE>"});
        RespostasRoteirizadas respostas;
        // Refusing to clear QXS_ENVIO brings up the question about reusing its rows. Accepting
        // that skips both the complement and a new read of the source.
        respostas.mensagem("Testar via QXS_COMANDO?", BotaoNao)
            .mensagem("Excluir registros da tabela QXS_ENVIO?", BotaoNao)
            .mensagem("Utilizar dados já existentes na tabela QXS_ENVIO (não popular novamente)?", BotaoSim)
            .mensagem("Apenas visualizar XML?", BotaoNao)
            .mensagem("Confirma enviar XML ao Servidor?", BotaoSim)
            .janela(kJanelaXml, viewer);
        logica->btnTestarClick();
    }
    // The single request also proves that neither of the earlier runs posted anything.
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    EXPECT_EQ(endpoint.pedidos().first().caminho, "/ws");
    // Two files now: the empty one of the view-only run and this answer.
    EXPECT_EQ(arquivos("Recebido").size(), 2);
    EXPECT_TRUE(texto(pastaTrabalho() + "/Recebido/" + arquivos("Recebido").last()).contains("aceito"));
    // ID_COMANDO is null because a local test has no queued command behind it. The filter on the
    // answer's text picks out the row of this run.
    EXPECT_EQ(
        linhas(
            "select ID_COMANDO, NUMERO_DN, XML_RECEBIDO from QXS_LOG where XML_RECEBIDO containing 'aceito'"),
        QStringList({"null|" + kDealer + "|<MESSAGE><RESULT>aceito</RESULT></MESSAGE>"}));
    ASSERT_EQ(visto.size(), 2);
    EXPECT_TRUE(visto[1].contains("aceito")) << visto[1].toStdString();
}

// ORIGEM is left empty, so the preparation finds nothing to stage. Its message ends the test
// before the questions about viewing or sending.
TEST_F(Processos, ALocalTestWithoutSourceRowsShowsThePreparationsMessageAndNoViewer) {
    RespostasRoteirizadas respostas;
    respostas.mensagem("Testar via QXS_COMANDO?", BotaoNao)
        .mensagem("Excluir registros da tabela QXS_ENVIO?", BotaoSim)
        .texto("Complemento", QStringLiteral("nada"))
        .mensagem("Não existem dados a preparar (e0001)");
    logica->btnTestarClick();
    EXPECT_TRUE(arquivos("Enviado").isEmpty());
}

// A failed send still shows the viewer, so the user can see the document that was posted, and
// reports the error after it.
TEST_F(Processos, AFailingEndpointShowsWhatWasWrittenThenTheError) {
    origem(1, "um");
    endpoint.padrao({500, "falhou"});
    QStringList visto;
    RespostasRoteirizadas respostas;
    respostas.mensagem("Testar via QXS_COMANDO?", BotaoNao)
        .mensagem("Excluir registros da tabela QXS_ENVIO?", BotaoSim)
        .texto("Complemento", QStringLiteral("nada"))
        .mensagem("Apenas visualizar XML?", BotaoNao)
        .mensagem("Confirma enviar XML ao Servidor?", BotaoSim)
        .janela(kJanelaXml,
                [&visto](JanelaModal &janela) {
                    visto = janela.textos;
                    return RespostaModal{true, {}, 0};
                })
        .mensagemComecando("");
    logica->btnTestarClick();
    ASSERT_EQ(visto.size(), 2);
    EXPECT_TRUE(visto[0].contains("<ORDER ID=\"1\"")) << visto[0].toStdString();
    // Five questions and prompts, then the viewer, then the error: the last entry must be the
    // error, which names the HTTP status.
    ASSERT_EQ(respostas.vistos().size(), 7);
    EXPECT_EQ(respostas.vistos().last().tipoDialogo, utility::TipoDialogo::Erro);
    EXPECT_TRUE(respostas.vistos().last().texto.contains("500"))
        << respostas.vistos().last().texto.toStdString();
}

// ---- The listener pass

class PassagemEscuta : public Processos {
protected:
    // Adds a queue table for the listener to read, with one waiting row. The base SetUp has
    // already opened the form with the old statements, so it is reopened once the new ones are
    // stored.
    void SetUp() override {
        Processos::SetUp();
        if (HasFatalFailure()) return;
        executa("create table FILA (ID integer, FLAG char(1))");
        executa("insert into FILA values (1, 'N')");
        origem(1, "um");
        // The three statements form a chain. The listener finds id 1 in FILA and returns it as
        // COMPLEMENTO; the record's query uses that value to pick row 1 of ORIGEM; the update then
        // marks the same id in FILA with 'S'.
        executa(
            "update QXS_REGISTROS set SQL_REGISTRO = :S, SQL_LISTENER = :L, SQL_LISTENER_UPDATE = :U",
            {ValorTexto("S", "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM where ID = <!COMPLE>"),
             ValorTexto("L", "select ID as COMPLEMENTO from FILA where FLAG = 'N'"),
             ValorTexto("U", "update FILA set FLAG = 'S' where ID = :COMPLEMENTO")});
        logica->FormClose();
        logica->FormShow();
        // The dealer's sender runs while the pass waits.
        envidor = criaModulo();
        // Replaces the pass's real waiting. Each pause lets the sender process the queue, so the
        // command being waited for gets finished without the test having to sleep.
        modulo->Escuta.pausa = [this](std::chrono::milliseconds) {
            ++esperas;
            envidor->ExecutaComando(false);
        };
    }
    // The sender is a module of its own, separate from the one the form works with.
    std::unique_ptr<services::TdmSvColExp> envidor;
    int esperas = 0;
};

TEST_F(PassagemEscuta, QueuesMarksAndWaitsForTheSender) {
    RespostasRoteirizadas respostas;
    // The double click starts one listener pass.
    logica->DBMemo5DblClick();
    EXPECT_EQ(linhas("select PROCESSO, COMPLEMENTO_SQL, NUMERO_DN, STATUS from QXS_COMANDO"),
              QStringList({kProcesso + "|1|" + kDealer + "|S"}));
    EXPECT_EQ(linhas("select FLAG from FILA"), QStringList({"S"}));
    // At least one pause shows that the pass waited for the sender; the exact number is not part
    // of the contract.
    EXPECT_GE(esperas, 1);
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    // A pass that goes well raises no dialog.
    EXPECT_TRUE(respostas.vistos().isEmpty());
}

TEST_F(PassagemEscuta, WithoutDealerNumberThePassAsksForIt) {
    // Unlike the queued test, which refuses to go on without a dealer number, the pass asks for
    // one and continues.
    modulo->sPbNumeroDN.clear();
    RespostasRoteirizadas respostas;
    respostas.texto("Informe o número do DN da revenda", kDealer);
    logica->DBMemo5DblClick();
    EXPECT_EQ(respostas.vistos().first().titulo, "Atenção");
    // The typed number is kept in the module and is also the one written to the command, which the
    // sender then completes.
    EXPECT_EQ(modulo->sPbNumeroDN, kDealer);
    EXPECT_EQ(linhas("select NUMERO_DN, STATUS from QXS_COMANDO"), QStringList({kDealer + "|S"}));
}

}  // namespace
}  // namespace qxs::config
