// The connection module against the application server Mestrio on a fresh embedded database, over
// 127.0.0.1: connect, the SQL forwarders and the server's last error text, sets that save their own
// edits, ExecutaDMLParam with every mapped type, and a server whose database is down.

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <functional>
#include <utility>

#include "client/conexao_qxszk.h"
#include "client/qxss_client.h"
#include "impressao_qt.h"
#include "mestrio_fixture.h"
#include "rpc/errors.h"
#include "server/server_config.h"
#include "testsupport/free_port.h"
#include "utility/dialogs.h"

namespace qxs::client {
namespace {

using server::testing::ServidorMestrio;

// Records the text of each dialog and answers it with its own default button, so a test never
// waits for a person. The lambda holds this and writes to textos, so textos must stay declared
// before apresentador: it is then built first and destroyed last. For the same reason an instance
// must stay where it was created.
struct DialogosVistos {
    QStringList textos;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &dialogo) {
        textos.append(dialogo.texto);
        return dialogo.padrao;
    }};
};

// Puts together what a client presents when it connects. The address comes from a lambda and not
// from the machine, so the users table test can expect exactly 10.0.0.5. Showing connection errors
// is left at its default here; a test that wants the dialog turns it on itself.
OpcoesConexaoQxSZK opcoesDoCliente(const QString &executavel = QStringLiteral("Envidor")) {
    OpcoesConexaoQxSZK opcoes;
    opcoes.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
    opcoes.ip = {[] { return QStringLiteral("10.0.0.5"); }, std::chrono::milliseconds(1000), QString()};
    opcoes.nomeExecutavel = executavel;
    return opcoes;
}

// Only server, kind and port are named, so the other arguments keep their default values. The port
// travels as text, hence the conversion of the number the running server reports.
ArgumentosConexao argumentos(const ServidorMestrio &servidor) {
    return {.pBanco = QStringLiteral("127.0.0.1"),
            .pDataBase = kTipoDataSnap,
            .pPorta = QString::number(servidor.porta())};
}

// Gives each test its own server and a module already connected to it, so rows, tables and error
// texts of one test can't reach another.
class ClienteMestrio : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body. No test
        // therefore runs against a server that didn't start or a module that didn't connect.
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        ASSERT_TRUE(modulo.TestaConexaoBD(argumentos(servidor))) << modulo.sPbMensagem.toStdString();
    }
    // Runs DDL or DML that the test needs; fails the test when the server refuses it.
    void executa(const QString &comando) {
        // ASSERT_TRUE returns from this helper only. The test is marked as failed, but the caller
        // goes on with its next statement unless it checks HasFatalFailure.
        ASSERT_TRUE(modulo.ExecutaDireto(comando)) << modulo.GetMensagemErro().toStdString();
    }

    // Members are destroyed in reverse order, so the module goes first, while its server still
    // exists. Keep the server declared above the module.
    ServidorMestrio servidor;
    TdmConexaoQxSZK modulo{opcoesDoCliente()};
};

TEST_F(ClienteMestrio, ConnectsAndTheForwardersRunSqlAndKeepTheServersLastErrorText) {
    EXPECT_EQ(modulo.sPbBancoRemoto, "INTERBASE");
    EXPECT_EQ(modulo.sPbDatabaseRemoto, servidor.banco().path());

    EXPECT_TRUE(modulo.ExecutaDML(
        "insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')", false));
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from QXS_PROCESSOS where PROCESSO = 'OSVAT'"), 1);
    EXPECT_EQ(modulo.ExecutaSQLString("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'OSVAT'"),
              "Ordem");
    EXPECT_EQ(modulo.ExecutaSQLFloat("select 2.5 from RDB$DATABASE"), 2.5);
    // A query without rows answers -1, the same number as the broken statement below, so the
    // result alone doesn't tell an empty answer from a failure.
    EXPECT_EQ(modulo.ExecutaSQLInteger("select 1 from QXS_PROCESSOS where 1 = 0"), -1);

    EXPECT_EQ(modulo.ExecutaSQLInteger("selec nada"), -1);
    const QString erro = modulo.GetMensagemErro();
    EXPECT_FALSE(erro.isEmpty());
    // Reading the text doesn't clear it: a second call gives the same answer until something
    // replaces it, as SetMensagemErro does next.
    EXPECT_EQ(modulo.GetMensagemErro(), erro);
    modulo.SetMensagemErro("texto do cliente");
    EXPECT_EQ(modulo.GetMensagemErro(), "texto do cliente");

    EXPECT_FALSE(modulo.EmTransacao());
    // The insert above ran outside this transaction, so the rollback can undo the delete but not
    // the insert. That is why the final count is 1 again and not 0.
    ASSERT_TRUE(modulo.IniciaTransacao());
    EXPECT_TRUE(modulo.EmTransacao());
    EXPECT_TRUE(modulo.ExecutaDML("delete from QXS_PROCESSOS where PROCESSO = 'OSVAT'", false));
    EXPECT_TRUE(modulo.RollbackTransacao());
    EXPECT_FALSE(modulo.EmTransacao());
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from QXS_PROCESSOS where PROCESSO = 'OSVAT'"), 1);
    EXPECT_EQ(modulo.ExecutaSQLString("select '' || 'x' from RDB$DATABASE"), "x");
}

TEST_F(ClienteMestrio, MethodsTheServerRefusesReachTheCallerAsItsRefusalAndTheSessionGoesOn) {
    TdmQxSSClient qxss(&modulo.ConexaoBD());
    const QCborValue objeto = QCborMap{{"classe", "TObject"}};
    QString tabela = "QXS_PROCESSOS";
    // Pairs the full method name expected in the error with the call that should provoke it. The
    // calls are lambdas, so each runs inside the try block of the loop and not while the table is
    // built.
    const std::pair<const char *, std::function<void()>> recusados[] = {
        {"TdmConexaoMestrio.AtribuiVariavel",
         [&] { modulo.xPbConexaoSC->AtribuiVariavel("[DATABASE]=/tmp/outro.fdb"); }},
        {"TdmConexaoMestrio.SQLConnection", [&] { modulo.xPbConexaoSC->SQLConnection(); }},
        {"TdmConexaoMestrio.dspGravaRegistroGetTableName",
         [&] { modulo.xPbConexaoSC->dspGravaRegistroGetTableName(objeto, objeto, tabela); }},
        {"TdmQxSS.sdsMonitorAfterOpen", [&] { qxss.sdsMonitorAfterOpen(objeto); }},
    };
    for (const auto &[metodo, chama] : recusados) {
        try {
            chama();
            // ADD_FAILURE doesn't stop the test, so one method that is wrongly accepted still lets
            // the remaining ones be checked.
            ADD_FAILURE() << metodo << " was called";
        } catch (const rpc::Error &erro) {
            EXPECT_EQ(erro.className(), "EMethodNotFound") << metodo;
            // Only the end of the text is compared, which ties the refusal to the method called
            // and leaves the wording before it free.
            EXPECT_TRUE(erro.text().endsWith(metodo)) << erro.text().toStdString();
        }
    }
    // The name was handed to a refused call as an argument, and it must come back unchanged.
    EXPECT_EQ(tabela, "QXS_PROCESSOS");
    // An ordinary call after four refusals shows the session still answers. The path is also still
    // the fixture's, so the refused AtribuiVariavel didn't switch the database to /tmp/outro.fdb.
    EXPECT_EQ(modulo.xPbConexaoSC->RetornaDatabase(), servidor.banco().path());
}

TEST_F(ClienteMestrio, TheClientsIdentityReachesTheServersUsersTable) {
    // This second client has an empty executable name and connects while the fixture's client is
    // still connected, so the table should hold two rows.
    TdmConexaoQxSZK semNome(opcoesDoCliente(QString()));
    ASSERT_TRUE(semNome.TestaConexaoBD(argumentos(servidor)));
    QStringList usuarios;
    for (const server::UsuarioConectado &linha : servidor.host().usuarios()->linhas()) {
        usuarios.append(linha.userName);
        EXPECT_EQ(linha.computerIp, "10.0.0.5");
    }
    // The order counts: the fixture's client connected first, and the nameless one follows under
    // the substitute name.
    EXPECT_EQ(usuarios, QStringList({"Envidor", "Usuário desconhecido"}));
}

TEST_F(ClienteMestrio, AWrongPairIsRefusedAndAnswersFalseWithTheProxyRefusal) {
    OpcoesConexaoQxSZK opcoes = opcoesDoCliente();
    // The user stays right and only the password differs, so the refusal can come only from the
    // pair.
    opcoes.par.senha = QStringLiteral("senha-errada");
    TdmConexaoQxSZK intruso(opcoes);
    EXPECT_FALSE(intruso.TestaConexaoBD(argumentos(servidor)));
    // The caller sees the proxy complaining about a missing connection, not the server's reason
    // for refusing the pair.
    EXPECT_EQ(intruso.sPbMensagem, "Connection cannot be nil.  Make sure the connection has been opened.");
    EXPECT_FALSE(servidor.log().contains("senha-errada"));
}

TEST_F(ClienteMestrio, AWrongPortOrALowerCaseKindAnswersFalseAfterOneDialogAndReachesNoSession) {
    OpcoesConexaoQxSZK opcoes = opcoesDoCliente(QStringLiteral("Ajustor"));
    // Without this option the failed connect would show no dialog, and the count of one below
    // couldn't be met.
    opcoes.mostraErroConexao = true;
    ArgumentosConexao portaErrada = argumentos(servidor);
    portaErrada.pPorta = QString::number(qxs::testing::freePort());
    ArgumentosConexao minusculas = argumentos(servidor);
    // Here the port is the right one and only the letter case of the kind is changed, which is
    // enough to keep the client from reaching this server.
    minusculas.pDataBase = QStringLiteral("datasnap");
    for (const ArgumentosConexao &errado : {portaErrada, minusculas}) {
        SCOPED_TRACE(errado.pDataBase.toStdString() + " " + errado.pPorta.toStdString());
        // Created anew for each case, so the expected count is one dialog per attempt and not a
        // running total.
        DialogosVistos dialogos;
        // Hides the fixture's module of the same name, which stays connected and accounts for the
        // single row counted after the loop.
        TdmConexaoQxSZK modulo(opcoes);
        EXPECT_FALSE(modulo.TestaConexaoBD(errado));
        ASSERT_EQ(dialogos.textos.size(), 1);
        EXPECT_TRUE(dialogos.textos[0].startsWith("Erro ao DataSnap/Banco de Dados!\nException "));
        EXPECT_EQ(modulo.sPbMensagem, "Connection cannot be nil.  Make sure the connection has been opened.");
    }
    EXPECT_EQ(servidor.host().usuarios()->linhas().size(), 1u);  // only the fixture's own client
}

// Adds a parent and a child table to the connected fixture. Parent 1 has a child and parent 2 has
// none, so the database refuses to delete the first and accepts the second.
class TabelasComChave : public ClienteMestrio {
protected:
    void SetUp() override {
        ClienteMestrio::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the statements below would run on a module that may have no connection.
        if (HasFatalFailure()) return;
        executa("create table CLI_PAI (ID integer not null primary key, NOME varchar(20))");
        executa(
            "create table CLI_FILHO (ID integer not null primary key, PAI integer references CLI_PAI (ID))");
        executa("insert into CLI_PAI (ID, NOME) values (1, 'um')");
        executa("insert into CLI_PAI (ID, NOME) values (2, 'dois')");
        executa("insert into CLI_FILHO (ID, PAI) values (10, 1)");
    }
    // Asks the database with a separate query, so the answer shows what was really saved and not
    // what a data set holds in memory.
    QString nomeNoBanco(int id) {
        return modulo.ExecutaSQLString(QStringLiteral("select NOME from CLI_PAI where ID = %1").arg(id));
    }
};

TEST_F(TabelasComChave, ATableBoundSetSavesItsPostsAndDeletesAndKeepsWhatTheServerRefused) {
    DialogosVistos dialogos;
    std::unique_ptr<dataset::ClientDataSet> pais;
    // The table name in the last argument is what makes this set save its own edits; the next test
    // passes none and has to apply them itself.
    ASSERT_TRUE(modulo.RetornaDataset(pais, "select ID, NOME from CLI_PAI order by ID", "CLI_PAI"))
        << modulo.GetMensagemErro().toStdString();
    ASSERT_EQ(pais->recordCount(), 2);

    // A post is saved at once.
    ASSERT_TRUE(pais->locate("ID", db::Value(2)));
    pais->edit();
    pais->field("NOME").setAsString("DOIS");
    pais->post();
    EXPECT_EQ(pais->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(pais->changeCount(), 0);
    EXPECT_EQ(nomeNoBanco(2), "DOIS");

    // A post the server refuses (key clash) leaves the set editing that row with its change pending.
    pais->append();
    // Key 1 belongs to 'um' already, so the primary key makes the server refuse this row.
    pais->field("ID").setValue(db::Value(1));
    pais->field("NOME").setAsString("repetido");
    pais->post();
    EXPECT_EQ(pais->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(pais->field("NOME").asString(), "repetido");
    EXPECT_EQ(pais->changeCount(), 1);
    // A refused post is silent and is seen only in the state, the pending change and the error
    // text. The refused delete further down does show a dialog.
    EXPECT_TRUE(dialogos.textos.isEmpty());
    EXPECT_FALSE(modulo.GetMensagemErro().isEmpty());
    pais->cancel();  // and a cancel drops every pending change
    EXPECT_EQ(pais->changeCount(), 0);
    EXPECT_EQ(pais->recordCount(), 2);

    // A delete the server refuses (a child row refers to it) restores the row and says why.
    ASSERT_TRUE(pais->locate("ID", db::Value(1)));
    pais->deleteRecord();
    EXPECT_EQ(pais->recordCount(), 2);
    EXPECT_TRUE(pais->locate("ID", db::Value(1)));
    EXPECT_EQ(pais->changeCount(), 0);
    ASSERT_EQ(dialogos.textos.size(), 1);
    EXPECT_EQ(dialogos.textos[0], "Erro ao gravar registro. " + modulo.GetMensagemErro());
    // The equality above would also hold if the server's text were empty, so this makes sure that
    // something follows the prefix.
    EXPECT_GT(dialogos.textos[0].size(), QString("Erro ao gravar registro. ").size());
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from CLI_PAI"), 2);

    // A delete the server accepts is saved.
    ASSERT_TRUE(pais->locate("ID", db::Value(2)));
    pais->deleteRecord();
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from CLI_PAI"), 1);
}

TEST_F(TabelasComChave, WithoutATableNameEditsStayInTheChangeLogUntilTheCallerAppliesThem) {
    std::unique_ptr<dataset::ClientDataSet> pais;
    ASSERT_TRUE(modulo.RetornaDataset(pais, "select ID, NOME from CLI_PAI order by ID", ""));
    // No locate is needed first: the query orders by ID, so the opened set stands on row 1.
    pais->edit();
    pais->field("NOME").setAsString("UM");
    pais->post();
    ASSERT_TRUE(pais->locate("ID", db::Value(2)));
    pais->deleteRecord();
    // One changed row and one deleted row make two pending changes, while the database still has
    // the old name.
    EXPECT_EQ(pais->changeCount(), 2);
    EXPECT_EQ(nomeNoBanco(1), "um");

    ASSERT_TRUE(modulo.ApplyUpdatesMem(*pais, "CLI_PAI", 0)) << modulo.GetMensagemErro().toStdString();
    EXPECT_EQ(pais->changeCount(), 0);
    EXPECT_EQ(nomeNoBanco(1), "UM");
    // Both kinds of change were applied: the name of row 1 was updated, and row 2 is gone from the
    // original two.
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from CLI_PAI"), 1);
}

// The query's values are bound by the server: a text holding a quote matches as a value and changes nothing
// of the statement; the bound set saves its edits as the plain form's does; the next plain query of the module
// runs without the parameters of the one before.
TEST_F(TabelasComChave, RetornaDatasetWithParametersBindsTheValues) {
    // Inside an SQL literal a doubled quote stands for one, so the stored name is o'x, the same
    // text the first case binds without doubling.
    executa("insert into CLI_PAI (ID, NOME) values (3, 'o''x')");
    const struct {
        QString nome;
        QList<int> ids;
    } casos[] = {{"o'x", {3}}, {"um", {1}}, {"x' or '1'='1", {}}, {"", {}}};
    // The third case would read NOME = 'x' or '1'='1' if it were pasted into the statement, and
    // would match rows. Bound as a value it is compared as a whole with each name, so the expected
    // list is empty.
    for (const auto &caso : casos) {
        std::unique_ptr<dataset::ClientDataSet> pais;
        ASSERT_TRUE(modulo.RetornaDataset(
            pais,
            ComandoSql{"select ID, NOME from CLI_PAI where NOME = :NOME and ID > :ID order by ID",
                       {{"NOME", dataset::FieldType::String, db::Value(caso.nome)},
                        {"ID", dataset::FieldType::Integer, db::Value(0)}}},
            "CLI_PAI"))
            << modulo.GetMensagemErro().toStdString();
        QList<int> ids;
        for (pais->first(); !pais->eof(); pais->next()) ids.append(static_cast<int>(pais->field("ID").asInteger()));
        EXPECT_EQ(ids, caso.ids) << caso.nome.toStdString();
        // Only the case that finds row 3 goes on to edit, and its new name also holds a quote, so
        // saving is tested with one as well as searching.
        if (caso.ids == QList<int>{3}) {
            pais->edit();
            pais->field("NOME").setAsString("o'y");
            pais->post();
            EXPECT_EQ(nomeNoBanco(3), "o'y");
        }
    }
    std::unique_ptr<dataset::ClientDataSet> todos;
    ASSERT_TRUE(modulo.RetornaDataset(todos, "select ID from CLI_PAI", "")) << modulo.GetMensagemErro().toStdString();
    // Two parents from SetUp and the one inserted above make three; a leftover NOME or ID filter
    // could have returned fewer.
    EXPECT_EQ(todos->recordCount(), 3);
}

TEST_F(ClienteMestrio, AFailedQueryLeavesTheCallersSetAndKeepsTheTextOnTheServer) {
    std::unique_ptr<dataset::ClientDataSet> conjunto;
    EXPECT_FALSE(modulo.RetornaDataset(conjunto, "select * from TABELA_QUE_NAO_EXISTE", "X"));
    // The pointer was null before the call and stays so, which means a caller must check the
    // result before using the set.
    EXPECT_EQ(conjunto, nullptr);
    EXPECT_TRUE(modulo.GetMensagemErro().contains("TABELA_QUE_NAO_EXISTE"))
        << modulo.GetMensagemErro().toStdString();
}

TEST_F(ClienteMestrio, ExecutaDMLParamStoresEveryMappedTypeAndATypedNull) {
    executa(
        "create table CLI_TIPOS (I integer, T varchar(20), D timestamp, F double precision, B smallint, "
        "L bigint, X blob sub_type binary, N integer, M numeric(12, 2))");
    using dataset::FieldType;
    // The blob is given its length of 3 because its middle byte is zero, which would otherwise end
    // the literal. The null still carries the Integer type. Decimal{-12345, 2} means -12345 with
    // two decimal places, so -123.45.
    const ComandoSql comando{
        QStringLiteral(
            "insert into CLI_TIPOS (I, T, D, F, B, L, X, N, M) values (:I, :T, :D, :F, :B, :L, :X, :N, :M)"),
        {{"I", FieldType::Integer, db::Value(7)},
         {"T", FieldType::String, db::Value("texto")},
         {"D", FieldType::DateTime,
          db::Value(db::Timestamp{QDate(2026, 12, 17), db::TimeOfDay::fromHms(10, 11, 12)})},
         {"F", FieldType::Float, db::Value(1.25)},
         {"B", FieldType::Boolean, db::Value(1)},
         {"L", FieldType::LargeInt, db::Value(qint64(1) << 40)},
         {"X", FieldType::Blob, db::Value(QByteArray("\x01\x00\x02", 3))},
         {"N", FieldType::Integer, db::Value()},
         {"M", FieldType::Decimal, db::Value(db::Decimal{-12345, 2})}}};

    ASSERT_TRUE(modulo.ExecutaDMLParam(comando)) << modulo.GetMensagemErro().toStdString();

    // The database does the comparing, so a value changed on its way in gives 0 and not 1. L is 1
    // shifted left by 40 bits, 1099511627776, too large for 32 bits. Of the blob only the length
    // is checked.
    EXPECT_EQ(
        modulo.ExecutaSQLInteger("select count(*) from CLI_TIPOS where I = 7 and T = 'texto' and "
                                 "D = cast('2026-12-17 10:11:12' as timestamp) and F = 1.25 and B = 1 and "
                                 "L = 1099511627776 and octet_length(X) = 3 and N is null and M = -123.45"),
        1);
}

// Dates and times travel as date-times (a time on the platform's day zero) and land in DATE and TIME
// columns as the day and the time of day.
TEST_F(ClienteMestrio, ExecutaDMLParamStoresDatesAndTimesInTheirColumns) {
    executa("create table CLI_DATAS (D date, H time)");
    using dataset::FieldType;
    const ComandoSql comando{QStringLiteral("insert into CLI_DATAS (D, H) values (:D, :H)"),
                             {{"D", FieldType::Date, db::Value(QDate(2026, 2, 28))},
                              {"H", FieldType::Time, db::Value(db::TimeOfDay::fromHms(23, 59, 58))}}};

    ASSERT_TRUE(modulo.ExecutaDMLParam(comando)) << modulo.GetMensagemErro().toStdString();
    // The stored columns are compared with a plain date and a plain time, so a wrong day or a
    // shifted hour would leave the count at 0.
    EXPECT_EQ(modulo.ExecutaSQLInteger(
                  "select count(*) from CLI_DATAS where D = cast('2026-02-28' as date) and H = '23:59:58'"),
              1);
}

// The proxy's own ExecutaDMLParam sends the statement and its typed list as one value, {sql, params:
// [{n, t, v}]}, the form the server method reads; the value comes back as it went.
TEST_F(ClienteMestrio, TheProxysExecutaDMLParamRunsTheStatementWithItsTypedList) {
    executa("create table CLI_PROXY (I integer, T varchar(20), L bigint, N integer)");
    // Builds one entry of the list. The type travels beside the value, so a null such as the one
    // for N still says which type it has.
    const auto parametro = [](const char *nome, const char *tipo, const QCborValue &valor) {
        return QCborMap{{"n", nome}, {"t", tipo}, {"v", valor}};
    };
    const QCborValue enviado = QCborMap{
        {"sql", "insert into CLI_PROXY (I, T, L, N) values (:I, :T, :L, :N)"},
        {"params", QCborArray{parametro("I", "int32", 7), parametro("T", "string", "d'Ávila"),
                              parametro("L", "int64", qint64(1) << 40), parametro("N", "int32", nullptr)}}};
    // The proxy method takes a value it could change, so it gets a copy and the original stays for
    // the comparison after the call.
    QCborValue conjunto = enviado;

    ASSERT_TRUE(modulo.xPbConexaoSC->ExecutaDMLParam(conjunto)) << modulo.GetMensagemErro().toStdString();
    EXPECT_EQ(conjunto, enviado);
    // The literal doubles the quote while the bound text had a single one; both mean d'Ávila.
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from CLI_PROXY where I = 7 and T = 'd''Ávila' and "
                                       "L = 1099511627776 and N is null"),
              1);

    // Without the sql entry there is nothing to run. The call answers false and leaves an error
    // text instead of throwing.
    QCborValue semComando = QCborMap{{"params", QCborArray{}}};
    EXPECT_FALSE(modulo.xPbConexaoSC->ExecutaDMLParam(semComando));
    EXPECT_FALSE(modulo.GetMensagemErro().isEmpty());
}

TEST_F(ClienteMestrio, ExecutaDMLParamThatFailsIsFalseWithTheDatabasesText) {
    const ComandoSql comando{QStringLiteral("insert into TABELA_QUE_NAO_EXISTE values (:A)"),
                             {{"A", dataset::FieldType::Integer, db::Value(1)}}};
    EXPECT_FALSE(modulo.ExecutaDMLParam(comando));
    EXPECT_TRUE(modulo.GetMensagemErro().contains("TABELA_QUE_NAO_EXISTE"))
        << modulo.GetMensagemErro().toStdString();
}

// Uses a plain TEST because the fixture would connect its client in SetUp, before the
// configuration can be replaced.
TEST(ClienteMestrioSemBanco, AServerThatCannotOpenItsDatabaseStillConnectsAndTheFirstStatementFails) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou());
    // Every session reads the configuration again when it connects to the database.
    const QString dat = servidor.pasta().file(server::kArquivoConexao);
    QFile::remove(dat);
    // The new configuration keeps the port the server already listens on and changes the database
    // to a path in a folder that the test never creates.
    servidor.pasta().write(server::kArquivoConexao,
                           server::testing::arquivoConexao(servidor.pasta().file("nao-existe/qxs.fdb"),
                                                           servidor.porta(), servidor.pasta().file("log")));
    TdmConexaoQxSZK modulo(opcoesDoCliente());

    EXPECT_TRUE(modulo.TestaConexaoBD(argumentos(servidor))) << modulo.sPbMensagem.toStdString();
    // The path reported is the configured one, so a filled sPbDatabaseRemoto doesn't prove that
    // the database could be opened.
    EXPECT_TRUE(modulo.sPbDatabaseRemoto.endsWith("nao-existe/qxs.fdb"));
    // The missing database first shows here, as -1 plus an error text, since connecting answered
    // true.
    EXPECT_EQ(modulo.ExecutaSQLInteger("select count(*) from QXS_PROCESSOS"), -1);
    EXPECT_FALSE(modulo.GetMensagemErro().isEmpty());
}

}  // namespace
}  // namespace qxs::client
