// TdmConexaoMestrio over 127.0.0.1 on the embedded database: single values, statements, transactions, the
// cloned connection, the database time, the configuration answers, data sets and the apply of changes.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCborArray>
#include <QFile>
#include <atomic>
#include <string>
#include <thread>

#include "dataset/packet.h"
#include "mestrio_fixture.h"
#include "rpc/errors.h"
#include "rpc/values.h"
#include "server/catalogue.h"

namespace qxs::server::testing {
namespace {

// Drives the server's connection object from a client session and checks the outcome through that
// session, a second session or a direct database connection. Setup leaves a started server, a
// connected client and an empty QXS_PROCESSOS for the test body. The helpers send SQL by method
// name through chama; a failed statement comes back as -1, false or an empty text, and its reason
// stays in the session until erro() fetches it. Refused calls and failed opens arrive as
// rpc::Error instead. Data sets take a path of their own: abre decodes a packet, deltaDeInsercoes
// or modifica builds a delta, and aplica sends it back.
class MestrioSql : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use cliente without a
    // null check.
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        cliente = std::make_unique<ClienteConexao>(servidor.opcoesCliente("Ajustor"));
        ASSERT_TRUE(cliente->chama("ConectaBanco", {true}).toBool()) << erro().toStdString();
    }
    QString erro() { return cliente->chama("GetMensagemErro").toString(); }
    // Answers -1 both for a statement without a row and for one that failed, so a test that means
    // a failure has to look at erro() as well. A reply that is no number reads as 0, the default
    // of toInteger().
    qint64 inteiro(const QString &sql) { return cliente->chama("ExecutaSQLInteger", {sql}).toInteger(); }
    qint64 contaProcessos() { return inteiro("select count(*) from QXS_PROCESSOS"); }
    // With clona the statement runs on the cloned connection, outside the session's transaction: a
    // rollback of the session leaves its rows in place.
    bool dml(const QString &sql, bool clona = false) {
        return cliente->chama("ExecutaDML", {sql, clona}).toBool();
    }

    ServidorMestrio servidor;
    // Declared after servidor, so it is destroyed first and the client goes while its server still
    // exists.
    std::unique_ptr<ClienteConexao> cliente;
};

TEST_F(MestrioSql, SingleValues) {
    // An aggregate yields a row even when nothing matches, hence 0; the plain select on the empty
    // table below yields no row, hence -1.
    EXPECT_EQ(inteiro("select count(*) from QXS_PROCESSOS where 1=0"), 0);
    EXPECT_EQ(inteiro("select 7 from QXS_PROCESSOS"), -1);  // no row
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'ORDEM')"));
    EXPECT_EQ(inteiro("select 7 from QXS_PROCESSOS"), 7);
    EXPECT_EQ(cliente->chama("ExecutaSQLString", {"select DES_PROCESSO from QXS_PROCESSOS"}).toString(),
              "ORDEM");
    // No row gives the same empty text as a failed statement, so the text alone does not tell the
    // two apart.
    EXPECT_EQ(
        cliente->chama("ExecutaSQLString", {"select DES_PROCESSO from QXS_PROCESSOS where 1=0"}).toString(),
        "");
    // RDB$DATABASE is Firebird's system table with a single row, which makes it the place to
    // select a constant from.
    EXPECT_DOUBLE_EQ(cliente->chama("ExecutaSQLFloat", {"select 2.5 from RDB$DATABASE"}).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(
        cliente->chama("ExecutaSQLFloat", {"select 2.5 from QXS_PROCESSOS where 1=0"}).toDouble(), -1);
    // The string answer writes the number with a decimal comma, where the float answer above
    // carries the number itself.
    EXPECT_EQ(cliente->chama("ExecutaSQLString", {"select 2.5 from RDB$DATABASE"}).toString(), "2,5");
    // Dates, times and date-times answer their date-time number, as a float field of them reads.
    const struct {
        const char *sql;
        // Days since 1899-12-30 with the time of day as the fraction: 06:00 adds 0.25 to 46374.
        // Before day zero the fraction counts away from zero, so noon of 1899-12-29 is -1 and 0.5
        // more, -1.5, and not the -0.5 of a plain difference in days.
        double esperado;
    } datas[] = {
        {"select cast('1899-12-30' as date) from RDB$DATABASE", 0.0},
        {"select cast('2026-12-18' as date) from RDB$DATABASE", 46374.0},
        {"select cast('18:00:00' as time) from RDB$DATABASE", 0.75},
        {"select cast('2026-12-18 06:00:00' as timestamp) from RDB$DATABASE", 46374.25},
        {"select cast('1899-12-29 12:00:00' as timestamp) from RDB$DATABASE", -1.5},
    };
    for (const auto &caso : datas)
        EXPECT_DOUBLE_EQ(cliente->chama("ExecutaSQLFloat", {caso.sql}).toDouble(), caso.esperado) << caso.sql;

    // A syntax error: -1, and the database's text is the last error text.
    EXPECT_EQ(inteiro("select from where"), -1);
    EXPECT_TRUE(erro().contains("Token unknown")) << erro().toStdString();
    // A failing string statement answers an empty text instead of -1 and leaves its own message as
    // the last error, which the checks below still find after a count that succeeds.
    EXPECT_EQ(cliente->chama("ExecutaSQLString", {"selec 1"}).toString(), "");
    // The text stays until the next failure; SetMensagemErro replaces it.
    EXPECT_EQ(inteiro("select count(*) from QXS_PROCESSOS"), 1);
    EXPECT_TRUE(erro().contains("Token unknown"));
    cliente->chama("SetMensagemErro", {"limpo"});
    EXPECT_EQ(erro(), "limpo");
}

TEST_F(MestrioSql, StatementsAndTheDirectPath) {
    EXPECT_TRUE(
        cliente->chama("ExecutaDireto", {"insert into QXS_PROCESSOS (PROCESSO) values ('A1')"}).toBool());
    // Finds the row of ExecutaDireto, so both paths work on the same data without an explicit
    // commit between them.
    EXPECT_TRUE(dml("update QXS_PROCESSOS set DES_PROCESSO = 'X' where PROCESSO = 'A1'"));
    EXPECT_EQ(cliente->chama("ExecutaSQLString", {"select DES_PROCESSO from QXS_PROCESSOS"}).toString(), "X");
    EXPECT_FALSE(dml("insert into TABELA_QUE_NAO_EXISTE values (1)"));
    EXPECT_FALSE(erro().isEmpty());
    // The same key a second time: the direct path reports a violated constraint as false plus
    // error text, just as ExecutaDML reports the missing table above.
    EXPECT_FALSE(
        cliente->chama("ExecutaDireto", {"insert into QXS_PROCESSOS (PROCESSO) values ('A1')"}).toBool());
    // Accepts several spellings, so that the check depends on the kind of violation and not on the
    // exact wording of the message.
    EXPECT_TRUE(erro().contains("PRIMARY") || erro().contains("primary") || erro().contains("unique"))
        << erro().toStdString();
}

TEST_F(MestrioSql, TransactionsAndTheClonedConnection) {
    EXPECT_FALSE(cliente->chama("EmTransacao").toBool());
    ASSERT_TRUE(cliente->chama("IniciaTransacao").toBool());
    EXPECT_TRUE(cliente->chama("EmTransacao").toBool());
    // The refused second start leaves the first transaction open; the insert and the rollback
    // below still belong to it.
    EXPECT_FALSE(cliente->chama("IniciaTransacao").toBool());  // one at a time
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO) values ('SESSAO')"));
    // Uses a key of its own: the row SESSAO is still uncommitted, and the same key from a second
    // connection would collide with it.
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO) values ('CLONE')", true)) << erro().toStdString();
    ASSERT_TRUE(cliente->chama("RollbackTransacao").toBool());
    EXPECT_FALSE(cliente->chama("EmTransacao").toBool());
    // The rollback took back the session's insert, while the clone's row was committed on its own
    // connection and stays.
    EXPECT_EQ(inteiro("select count(*) from QXS_PROCESSOS where PROCESSO = 'SESSAO'"), 0);
    EXPECT_EQ(inteiro("select count(*) from QXS_PROCESSOS where PROCESSO = 'CLONE'"), 1);

    ASSERT_TRUE(cliente->chama("IniciaTransacao").toBool());
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO) values ('FICA')"));
    ASSERT_TRUE(cliente->chama("ComitaTransacao").toBool());
    // CLONE from the first half plus FICA, committed just now, make 2.
    EXPECT_EQ(contaProcessos(), 2);
    // The transaction ended with the commit before, so a second commit has nothing to end and
    // answers false.
    EXPECT_FALSE(cliente->chama("ComitaTransacao").toBool());
    EXPECT_FALSE(erro().isEmpty());
}

// A session that pauses holds nothing that makes another program's drop of a table it used wait: its kept
// statements go and its read-only transaction ends (after a second without a request). The drop waits 5 s
// at most.
TEST_F(MestrioSql, AnIdleSessionHoldsBackNoDropOfATableItUsed) {
    // A connection straight to the database, past the server, plays the other program. Its create
    // table runs without begin and is visible to the session at once.
    db::Connection outra = servidor.banco().connect();
    outra.execute("create table T_USADA (A integer)");
    EXPECT_TRUE(dml("insert into T_USADA (A) values (1)"));
    EXPECT_EQ(inteiro("select count(*) from T_USADA"), 1);
    // The same text again makes the session reuse the statement it kept, which is what could hold
    // the table in use.
    EXPECT_EQ(inteiro("select count(*) from T_USADA"), 1);  // the kept statement
    try {
        // Firebird carries out a drop at commit, so a table still in use can surface there as well
        // as at the execute; the try covers both.
        outra.begin(5);
        outra.execute("drop table T_USADA");
        outra.commit();
    } catch (const db::DbError &erroDrop) {
        ADD_FAILURE() << erroDrop.what();
    }
    // The table is gone, so the count fails with -1. The error text naming T_USADA tells this from
    // a select without a row, and the last count shows that the session still serves.
    EXPECT_EQ(inteiro("select count(*) from T_USADA"), -1);
    EXPECT_TRUE(erro().contains("T_USADA")) << erro().toStdString();
    EXPECT_EQ(contaProcessos(), 0);
}

// A session at work without a pause lets go of the same once it has kept it a second: another program's drop
// of a table the session keeps using waits about that long, not for a pause that never comes (the drop
// waits 5 s at most).
TEST_F(MestrioSql, ASessionAtWorkWithoutAPauseHoldsBackNoDropOfATableForLong) {
    db::Connection outra = servidor.banco().connect();
    outra.execute("create table T_USADA (A integer)");
    EXPECT_TRUE(dml("insert into T_USADA (A) values (1)"));
    // Ends the counting loop from the other thread, hence atomic. The text falha needs no lock: it
    // is written before passou is set and read after the join.
    std::atomic<bool> passou{false};
    std::string falha;
    std::thread derruba([&] {
        try {
            // The thread opens its own connection rather than sharing outra with the main thread.
            db::Connection c = servidor.banco().connect();
            c.begin(5);
            c.execute("drop table T_USADA");
            c.commit();
        } catch (const db::DbError &e) {
            falha = e.what();
        }
        // Set after a failed drop too, otherwise the loop below would go on counting without end.
        passou = true;
    });
    int contagens = 0;
    while (!passou) {
        // The result is ignored on purpose: once the drop is through, the count answers -1 until
        // the loop sees the flag.
        inteiro("select count(*) from T_USADA");
        ++contagens;
    }
    derruba.join();
    EXPECT_EQ(falha, "");
    // More than one count shows that the session was really at work while the drop waited.
    EXPECT_GT(contagens, 1);
    EXPECT_EQ(inteiro("select count(*) from T_USADA"), -1);
    EXPECT_FALSE(erro().isEmpty());
    EXPECT_EQ(contaProcessos(), 0);  // the session serves on
}

TEST_F(MestrioSql, DatabaseTimeAndConfigurationAnswers) {
    // The time travels as text; it has to be a string that rpc::dateTimeFromText can parse back.
    const QCborValue agora = cliente->chama("DataHoraBD");
    ASSERT_TRUE(agora.isString());
    EXPECT_TRUE(rpc::dateTimeFromText(agora.toString()).has_value()) << agora.toString().toStdString();
    EXPECT_EQ(cliente->chama("RetornaBanco").toString(), "INTERBASE");
    EXPECT_EQ(cliente->chama("RetornaDatabase").toString(), servidor.banco().path());
    EXPECT_EQ(cliente->chama("RetornaUsuarioBanco").toString(), "VESK");

    // The two known names pass without an error. An unknown one is refused with its name in the
    // text, so a misspelt data set does not go unnoticed.
    cliente->chama("FechaSds", {"sdsConsulta"});
    cliente->chama("FechaSds", {"sdsExecutaSQL"});
    try {
        cliente->chama("FechaSds", {"sdsQualquer"});
        FAIL() << "an unknown data set was accepted";
    } catch (const rpc::Error &e) {
        EXPECT_TRUE(e.text().contains("sdsQualquer"));
    }
    // Neither call has a result to check; a remote error would be thrown as rpc::Error and fail
    // the test.
    cliente->chama("VerificaAtividadeCliente");
    cliente->chama("CriadmServer");
}

TEST_F(MestrioSql, MethodsThatWouldRepointTheConnectionAreNotCallable) {
    for (const char *metodo : {"AtribuiVariavel", "AtribuiConexao", "RemoveListaConexao", "SQLConnection",
                               "AbreArqIni", "AbreArqDat", "DSServerModuleCreate"}) {
        try {
            // Sends the full class and method name through the rpc layer, with an argument that
            // would name another database if the method ran.
            cliente->rpc().call(kClasseConexao + "." + metodo, QCborArray{"[DATABASE]=/etc/outro.fdb"});
            FAIL() << metodo << " was called";
        } catch (const rpc::Error &e) {
            // The class name matters: a method that was reached and then failed on its argument
            // would also throw, but with a different error.
            EXPECT_EQ(e.className(), "EMethodNotFound") << metodo;
        }
    }
    EXPECT_EQ(cliente->chama("RetornaDatabase").toString(), servidor.banco().path());
}

TEST_F(MestrioSql, ConnectFailuresAndTheMissingConnectionFile) {
    // A second ConectaBanco on an open connection keeps it.
    EXPECT_TRUE(cliente->chama("ConectaBanco", {true}).toBool());

    // A database that does not exist: false, with the driver's text.
    ClienteConexao outro(servidor.opcoesCliente("Vigilo"));
    const QString dat = servidor.pasta().file(kArquivoConexao);
    QFile original(dat);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    // The appended line decides over the content before it. The file is read again at
    // ConectaBanco, so outro, created before this write, already gets the wrong path.
    servidor.pasta().write(kArquivoConexao,
                           bytes + "[DATABASE]=" + servidor.pasta().file("nao-existe.fdb").toUtf8());
    EXPECT_FALSE(outro.chama("ConectaBanco", {true}).toBool());
    EXPECT_FALSE(outro.chama("GetMensagemErro").toString().isEmpty());

    // A lower-case kind has no driver.
    servidor.pasta().write(kArquivoConexao, bytes + "[BANCODADOS]=interbase\r\n");
    // The file was rebuilt from the original bytes, so the path is good again and the kind alone
    // makes the connect fail.
    EXPECT_FALSE(outro.chama("ConectaBanco", {true}).toBool());

    // No ConexaoServidor.dat: an error with the step marker (0 on a fresh instance).
    QFile::remove(dat);
    ClienteConexao novo(servidor.opcoesCliente("Renovo"));
    try {
        novo.chama("ConectaBanco", {true});
        FAIL() << "connected without ConexaoServidor.dat";
    } catch (const rpc::Error &e) {
        EXPECT_EQ(e.text(), "Erro ao abrir arquivo INI/DAT. - 0");
    }
    try {
        // The same missing file with a different marker: outro has been through ConectaBanco
        // before and keeps the step those runs left, where the new instance still stands at 0.
        outro.chama("ConectaBanco", {true});
        FAIL() << "connected without ConexaoServidor.dat";
    } catch (const rpc::Error &e) {
        EXPECT_EQ(e.text(), "Erro ao abrir arquivo INI/DAT. - 44");
    }
}

// Opens the query provider on the client's own session and decodes the reply. The parameters are
// matched to the :NAME marks of the SQL, and a failed open throws rpc::Error.
dataset::Packet abre(ClienteConexao &cliente, const QString &sql,
                     const QList<rpc::ProviderParam> &parametros) {
    rpc::OpenRequest pedido;
    pedido.className = kClasseConexao;
    pedido.provider = kDspConsulta;
    pedido.commandText = sql;
    pedido.params = parametros;
    return dataset::decodePacket(cliente.rpc().openProvider(pedido));
}

TEST_F(MestrioSql, ConsultaProviderPreparesAndBinds) {
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'ORDEM')"));
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('PMBAT', 'BATERIA')"));
    // Asks for the second of two rows, so a parameter that was not bound would show as a wrong row
    // or a wrong count.
    const dataset::Packet p =
        abre(*cliente, "select PROCESSO, DES_PROCESSO from QXS_PROCESSOS where PROCESSO = :PROCESSO",
             {{"PROCESSO", rpc::ParamType::Text, QCborValue("PMBAT")}});
    ASSERT_EQ(p.fields.size(), 2);
    EXPECT_EQ(p.fields[0].name, "PROCESSO");
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][1].toString(), "BATERIA");

    // Firebird keeps section markers (they are for Oracle and SQL Server): the open fails as a remote error.
    EXPECT_THROW(abre(*cliente, "select PROCESSO from QXS_PROCESSOS {ORACLE}where ROWNUM < 2{/ORACLE}", {}),
                 rpc::Error);
    // Also shows that the failed open did not spoil the session. The order by fixes which row
    // comes first.
    const dataset::Packet todas = abre(*cliente, "select PROCESSO from QXS_PROCESSOS order by PROCESSO", {});
    ASSERT_EQ(todas.rows.size(), 2u);
    EXPECT_EQ(todas.rows[0][0].toString(), "OSVAT");
}

// Builds one insert per name: "NOVO1" becomes the row ('NOVO1', 'D NOVO1'). The cells stand in the
// order of delta.fields, and the false in front marks a cell that carries a value.
QCborValue deltaDeInsercoes(const QStringList &processos) {
    dataset::Delta delta;
    dataset::FieldDef processo;
    processo.name = "PROCESSO";
    processo.size = 15;
    dataset::FieldDef descricao;
    descricao.name = "DES_PROCESSO";
    descricao.size = 40;
    delta.fields = {processo, descricao};
    for (const QString &p : processos) {
        dataset::Change c;
        c.kind = dataset::ChangeKind::Insert;
        c.cells = {{false, db::Value(p)}, {false, db::Value("D " + p)}};
        delta.changes.push_back(c);
    }
    return dataset::encodeDelta(delta);
}

// maxErro is the number of failed rows still tolerated; one more makes the apply answer false.
bool aplica(ClienteConexao &cliente, const QCborValue &delta, int maxErro) {
    return cliente.chama("ApplyUpdatesMem", {delta, "QXS_PROCESSOS", maxErro}).toBool();
}

TEST_F(MestrioSql, ApplyUpdatesMemCountsErrorsAgainstTheLimit) {
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO) values ('EXISTE')"));
    // EXISTE is already in the table, so this delta has exactly one failing row, placed between
    // two good ones.
    const QCborValue delta = deltaDeInsercoes({"NOVO1", "EXISTE", "NOVO2"});
    // One error is over the limit of 0, and NOVO1 is not kept although it came before the failure:
    // the count stays 1. With a limit of 1 the same delta passes, and 1 + 2 rows make 3.
    EXPECT_FALSE(aplica(*cliente, delta, 0));
    EXPECT_FALSE(erro().isEmpty());
    EXPECT_EQ(contaProcessos(), 1);
    EXPECT_TRUE(aplica(*cliente, delta, 1)) << erro().toStdString();
    EXPECT_EQ(contaProcessos(), 3);

    // Inside the session's transaction the apply neither commits nor rolls back.
    ASSERT_TRUE(cliente->chama("IniciaTransacao").toBool());
    EXPECT_TRUE(aplica(*cliente, deltaDeInsercoes({"T1", "T2"}), 0));
    EXPECT_TRUE(cliente->chama("EmTransacao").toBool());
    ASSERT_TRUE(cliente->chama("RollbackTransacao").toBool());
    // T1 and T2 went with the rollback, so the apply had not committed them by itself.
    EXPECT_EQ(contaProcessos(), 3);

    // A table name that is not one: false with error text.
    EXPECT_FALSE(cliente->chama("ApplyUpdatesMem", {delta, "QXS_PROCESSOS; drop table X", 0}).toBool());
    EXPECT_FALSE(erro().isEmpty());
}

TEST_F(MestrioSql, ApplyUpdatesMemFindsRowsByEveryValueTheyHadWhenRead) {
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('P1', 'ANTES')"));
    ASSERT_TRUE(dml("insert into QXS_PROCESSOS (PROCESSO) values ('P2')"));
    // Read once, before the changes below; its rows serve as the originals of both deltas. The
    // order by makes row 0 P1 and row 1 P2.
    const dataset::Packet lido =
        abre(*cliente, "select PROCESSO, DES_PROCESSO from QXS_PROCESSOS order by PROCESSO", {});
    ASSERT_EQ(lido.rows.size(), 2u);
    auto modifica = [&](std::size_t linha, const QString &novo) {
        dataset::Delta delta;
        delta.fields = lido.fields;
        dataset::Change c;
        c.kind = dataset::ChangeKind::Modify;
        // The values as read, which the update uses to find its row. They match the columns by
        // position, so the delta takes its fields from the same packet.
        c.original = lido.rows[linha];
        // The true marks PROCESSO as unchanged, with no value needed; DES_PROCESSO carries the new
        // text.
        c.cells = {{true, {}}, {false, db::Value(novo)}};
        delta.changes.push_back(c);
        return dataset::encodeDelta(delta);
    };
    // A NULL original is found through IS NULL.
    EXPECT_TRUE(aplica(*cliente, modifica(1, "DEPOIS"), 0)) << erro().toStdString();
    EXPECT_EQ(
        cliente->chama("ExecutaSQLString", {"select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'P2'"})
            .toString(),
        "DEPOIS");

    // Another session changes P1 after it was read: the update finds no row and counts as an error.
    ClienteConexao outra(servidor.opcoesCliente("Vigilo"));
    ASSERT_TRUE(outra.chama("ConectaBanco", {true}).toBool());
    ASSERT_TRUE(outra
                    .chama("ExecutaDML",
                           {"update QXS_PROCESSOS set DES_PROCESSO = 'OUTRA' where PROCESSO = 'P1'", false})
                    .toBool());
    // The update looks for P1 with 'ANTES', but the row now holds 'OUTRA'. One error against a
    // limit of 0 gives false, and the other session's text is not overwritten.
    EXPECT_FALSE(aplica(*cliente, modifica(0, "MINHA"), 0));
    EXPECT_EQ(
        cliente->chama("ExecutaSQLString", {"select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'P1'"})
            .toString(),
        "OUTRA");
}

}  // namespace
}  // namespace qxs::server::testing
