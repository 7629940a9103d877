// TdmQxSS over 127.0.0.1 against the embedded database: its providers with their keys, display columns and
// update modes, the next staging code, source connections (a second embedded database, and a recording
// driver for the password an Oracle or SQL Server source gets), the day schedule with an injected clock, the
// session monitor's operations across two sessions, and the status-monitor query of TdmConexaoMestrio.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCborArray>

#include "dataset/packet.h"
#include "files/file_version.h"
#include "mestrio_fixture.h"
#include "rpc/errors.h"
#include "rpc/values.h"
#include "rtl/datetime.h"
#include "server/catalogue.h"
#include "server/qxss.h"
#include "server/source_password.h"

// The server's own version, which the status-monitor query writes into its server row.
QXS_FILE_VERSION(1, 0, 0, 3);

namespace qxs::server::testing {
namespace {

using dataset::Packet;
using rpc::ParamType;

// Client for the tests below. Inherited calls made with chama go to TdmConexaoMestrio, while qxss
// and resultado address TdmQxSS. The two provider methods default to TdmQxSS but accept another
// class, which the status-monitor tests use to reach the provider of the connection class.
class ClienteQxSS : public ClienteConexao {
public:
    using ClienteConexao::ClienteConexao;

    // Calls TdmQxSS.<metodo>; the call, to read its var and out values and its result.
    std::unique_ptr<rpc::MethodCall> qxss(const QString &metodo, const QCborArray &argumentos = {}) {
        // The call object is handed to the caller because var and out values stay in it after
        // execution. MostraMonitor, for instance, answers with a boolean result and leaves the
        // trace text in value(1).
        auto chamada =
            std::make_unique<rpc::MethodCall>(rpc(), catalogoMestrio(), kClasseQxSS + u'.' + metodo);
        // Arguments go by position, so the array must follow the parameter order of the method. A
        // shorter array leaves the trailing parameters unset: MostraMonitor gets {id} at position
        // 0 and its out value is read from position 1.
        for (qsizetype i = 0; i < argumentos.size(); ++i) chamada->set(int(i), argumentos[i]);
        chamada->execute();
        return chamada;
    }
    // For methods whose answer is the result alone. The call object dies at the end of this
    // statement, so a test that also needs var or out values has to use qxss and keep the pointer.
    QCborValue resultado(const QString &metodo, const QCborArray &argumentos = {}) {
        return qxss(metodo, argumentos)->result();
    }
    // Without sql the provider runs its own statement. A text is accepted just by the providers
    // meant to take one, and the server's refusal reaches the test as an exception, not as an
    // empty packet.
    Packet abre(const QString &provedor, const QList<rpc::ProviderParam> &parametros = {},
                std::optional<QString> sql = std::nullopt, const QString &classe = kClasseQxSS) {
        return dataset::decodePacket(rpc().openProvider({classe, provedor, std::move(sql), parametros}));
    }
    // A row the server refuses does not throw here: it is counted in errorCount and described in
    // errors. Tests must therefore check the returned value, or a failed save would pass
    // unnoticed.
    rpc::ApplyResult aplica(const QString &provedor, const dataset::Delta &delta,
                            const QString &classe = kClasseQxSS) {
        return rpc().applyProvider({classe, provedor, dataset::encodeDelta(delta), 0});
    }
    // A failing statement gives false, and the reason has to be asked for separately with
    // GetMensagemErro on the same session, as executa does.
    bool dml(const QString &sql) { return chama("ExecutaDML", {sql, false}).toBool(); }
    QString texto(const QString &sql) { return chama("ExecutaSQLString", {sql}).toString(); }
    qint64 inteiro(const QString &sql) { return chama("ExecutaSQLInteger", {sql}).toInteger(); }
};

// Builds a provider parameter that is sent as text even when the column is a number, as with
// CODIGO_WS and "1".
rpc::ProviderParam texto(const QString &nome, const QString &valor) {
    return {nome, ParamType::Text, QCborValue(valor)};
}

// Position of a field by name. Callers cast it to an unsigned index and use it unchecked, so the
// name must exist in the packet that was opened.
int campo(const Packet &p, const QString &nome) {
    return dataset::fieldIndex(p.fields, nome);
}

// A modification of one row of a packet: the given fields get new values.
dataset::Delta modificacao(const Packet &p, std::size_t linha,
                           const QList<std::pair<QString, db::Value>> &novos) {
    dataset::Delta delta;
    delta.fields = p.fields;
    dataset::Change c;
    c.kind = dataset::ChangeKind::Modify;
    // The row as it was read travels with the change, because the server finds the record through
    // these old values, by key or by every column depending on the provider. A packet read before
    // another session's update therefore carries stale values, which two tests below rely on.
    c.original = p.rows[linha];
    c.cells.resize(std::size_t(p.fields.size()));
    // Just the listed cells are marked as carrying a value. The others keep their default state
    // and are not written: a FORMATO changed by another session survives a save of DECIMAIS made
    // from an older packet.
    for (const auto &[nome, valor] : novos) c.cells[std::size_t(campo(p, nome))] = {false, valor};
    delta.changes.push_back(c);
    return delta;
}

// An insert has no original row. The packet serves only for its field list, so an empty one is
// enough, but it must come from the same provider, since cells are matched to fields by position.
dataset::Delta insercao(const Packet &p, const QList<std::pair<QString, db::Value>> &valores) {
    dataset::Delta delta;
    delta.fields = p.fields;
    dataset::Change c;
    c.kind = dataset::ChangeKind::Insert;
    c.cells.resize(std::size_t(p.fields.size()));
    for (const auto &[nome, valor] : valores) c.cells[std::size_t(campo(p, nome))] = {false, valor};
    delta.changes.push_back(c);
    return delta;
}

// Each test gets a fresh fixture object with its own server and one connected client. The client
// is declared after the server, so it is destroyed first, while the server still exists.
class QxSSE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp before the client is made, and GoogleTest then skips
        // the test body, so no test runs with a null client.
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        cliente = conecta("Ajustor");
    }
    // Opens a further session under the given program name, the name the session list later shows.
    // The check is EXPECT because ASSERT needs a function returning void; after a failed
    // connection the client is still returned and the test goes on.
    std::unique_ptr<ClienteQxSS> conecta(const QString &programa) {
        auto c = std::make_unique<ClienteQxSS>(servidor.opcoesCliente(programa));
        EXPECT_TRUE(c->chama("ConectaBanco", {true}).toBool());
        return c;
    }
    // Stops at the first statement that fails, but ASSERT leaves this helper only: the calling
    // test continues and may report follow-up failures from missing rows.
    void executa(const QStringList &comandos) {
        for (const QString &sql : comandos)
            ASSERT_TRUE(cliente->dml(sql))
                << sql.toStdString() << ": " << cliente->chama("GetMensagemErro").toString().toStdString();
    }

    ServidorMestrio servidor;
    std::unique_ptr<ClienteQxSS> cliente;
};

// The seeded rows share process OSVAT, service 1, record CABECALHO, group G1 and field 7, so that
// every provider opened with key parameters has exactly one row to find.
TEST_F(QxSSE2E, EveryProviderOpens) {
    executa(
        {"insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (1, 'OrderService -> SubscriptionData')",
         "insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, NIVEL, "
         "TIPO_VALOR) "
         "values (1, 7, 'Order', 'Id', 'A', 2, 'T')",
         "insert into QXS_CAMPOS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, POSICAO_NO_SQL, "
         "CODIGO_WS_CAMPO, "
         "TIPO, CODIGO_GRUPO) values ('OSVAT', 1, 'CABECALHO', 1, 7, 'S', 'G1')",
         "insert into QXS_GRUPOS (PROCESSO, CODIGO_WS, NOME_REGISTRO, CODIGO_GRUPO, POSICOES_SQL) "
         "values ('OSVAT', 1, 'CABECALHO', 'G1', '1;2')",
         "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO) values ('OSVAT', 1, 'CABECALHO')"});
    // Four parameters for dspGrCampos; the providers that do not filter by group get the first
    // three through mid(0, 3), so GRUPO has to stay last.
    const QList<rpc::ProviderParam> chave{texto("PROCESSO", "OSVAT"), texto("CODIGO_WS", "1"),
                                          texto("NOME_REGISTRO", "CABECALHO"), texto("GRUPO", "G1")};
    const QList<rpc::ProviderParam> chavePrep{texto("Processo", "OSVAT"), texto("Codigows", "1"),
                                              texto("NomeRegistro", "CABECALHO")};
    for (const QString &provedor : kProvedoresQxSS) {
        // Providers that expect a client statement are left out, apart from dspRegistro and
        // dspAgDia, which can also be opened without one.
        if (kProvedoresQxSSComTexto.contains(provedor) && provedor != "dspRegistro" && provedor != "dspAgDia")
            continue;
        SCOPED_TRACE(provedor.toStdString());
        // A plain query before each open shows that the session still answers after the previous
        // provider. If it does not, the test ends here, with the name of the next provider in the
        // trace.
        const QString sql = cliente->chama("ExecutaSQLString", {"select 1 from RDB$DATABASE"}).toString();
        ASSERT_EQ(sql, "1");
        QList<rpc::ProviderParam> parametros;
        if (provedor.startsWith("dspPrep"))
            parametros = chavePrep;
        else if (provedor == "dspWSC")
            parametros = {texto("CODIGO_WS", "1")};
        else if (provedor == "dspRegistro")
            parametros = {texto("PROCESSO", "OSVAT")};
        else if (provedor == "dspCampo" || provedor == "dspGrupos")
            parametros = chave.mid(0, 3);
        else if (provedor == "dspGrCampos")
            parametros = chave;
        const Packet p = cliente->abre(provedor, parametros);
        EXPECT_FALSE(p.fields.isEmpty());
        // These are the providers that were given key parameters above. For the others the row
        // count is not checked, only that the packet describes some fields.
        if (provedor.startsWith("dspPrep") || provedor == "dspCampo" || provedor == "dspGrupos" ||
            provedor == "dspGrCampos" || provedor == "dspRegistro" || provedor == "dspWSC") {
            EXPECT_EQ(p.rows.size(), 1u);
        }
    }
    const Packet gr = cliente->abre("dspGrCampos", chave);
    // XCAMPO is composed from the class and field names of QXS_WS_CAMPOS, reached through
    // CODIGO_WS_CAMPO: field 7 has 'Order' and 'Id', hence "Order - Id".
    EXPECT_EQ(gr.rows[0][std::size_t(campo(gr, "XCAMPO"))].toString(), "Order - Id");
    const Packet prep3 = cliente->abre("dspPrep3", chavePrep);
    EXPECT_EQ(prep3.rows[0][std::size_t(campo(prep3, "POSICOES_SQL"))].toString(), "1;2");
    // Both joined tables have a TIPO column. The expected 'A' is the one of QXS_WS_CAMPOS; the
    // record's own TIPO in QXS_CAMPOS_REGISTROS is 'S', so a mix-up of the two would show.
    EXPECT_EQ(prep3.rows[0][std::size_t(campo(prep3, "TIPOUA"))].toString(), "A");

    // A provider with a statement of its own takes none of the client.
    EXPECT_ANY_THROW(cliente->abre("dspProcComb", {}, "select * from GER_USUARIO"));
}

// Runs the same cycle for each provider: open, insert, reopen, modify, then count in the table
// itself. The final count goes through a separate query, so it does not depend on what the
// provider reads back.
TEST_F(QxSSE2E, TheEditableProvidersInsertAndUpdateTheirTables) {
    struct Caso {
        const char *provedor;
        QList<rpc::ProviderParam> parametros;
        std::optional<QString> sql;  // the client's statement, for the providers that take one
        QList<std::pair<QString, db::Value>> insercao;
        std::pair<QString, db::Value> alteracao;
        const char *confere;  // counts 1 after the update
    };
    // The cases share one database, so their order matters. dspWSCampos has no filter and must
    // come before dspWSC, which adds a second row to the same table; dspWSC in turn filters on
    // service 4 and does not see service 2. dspGenerico selects 'GEN' alone, because dspProcComb
    // has already put 'PC' into QXS_PROCESSOS.
    const QList<Caso> casos{
        {"dspGrupos",
         {texto("PROCESSO", "P"), texto("CODIGO_WS", "1"), texto("NOME_REGISTRO", "R")},
         {},
         {{"PROCESSO", db::Value("P")},
          {"CODIGO_WS", db::Value(qint64(1))},
          {"NOME_REGISTRO", db::Value("R")},
          {"CODIGO_GRUPO", db::Value("G")}},
         {"POSICOES_SQL", db::Value("1;2")},
         "select count(*) from QXS_GRUPOS where POSICOES_SQL = '1;2'"},
        {"dspWSCampos",
         {},
         {},
         {{"CODIGO_WS", db::Value(qint64(2))}, {"CODIGO_WS_CAMPO", db::Value(qint64(1))}},
         {"NOME_CAMPO", db::Value("Id")},
         "select count(*) from QXS_WS_CAMPOS where NOME_CAMPO = 'Id' and CODIGO_WS_CAMPO = 1"},
        {"dspWSC",
         {texto("CODIGO_WS", "4")},
         {},
         {{"CODIGO_WS", db::Value(qint64(4))}, {"CODIGO_WS_CAMPO", db::Value(qint64(2))}},
         {"TIPO", db::Value("U")},
         "select count(*) from QXS_WS_CAMPOS where TIPO = 'U' and CODIGO_WS = 4"},
        {"dspWS",
         {},
         {},
         {{"CODIGO_WS", db::Value(qint64(3))}, {"NOME_WS", db::Value("A -> B")}},
         {"NOME_WS", db::Value("A -> C")},
         "select count(*) from QXS_WEBSERVICES where NOME_WS = 'A -> C'"},
        {"dspExcAgenda",
         {},
         {},
         {{"DATA", db::Value(QDate(2026, 12, 25))}, {"PROCESSO", db::Value("P")}},
         {"OBSERVACOES", db::Value("Natal")},
         "select count(*) from QXS_DATAS_NAO_AGENDAR where OBSERVACOES = 'Natal'"},
        {"dspProcComb",
         {},
         {},
         {{"PROCESSO", db::Value("PC")}},
         {"DES_PROCESSO", db::Value("COMBO")},
         "select count(*) from QXS_PROCESSOS where DES_PROCESSO = 'COMBO'"},
        {"dspParSvc",
         {},
         {},
         {{"ID", db::Value(qint64(1))}},
         {"TEMPO_LISTENER", db::Value(qint64(30))},
         "select count(*) from QXS_PARAMETROS_SERVICO where TEMPO_LISTENER = 30"},
        {"dspParam",
         {},
         {},
         {{"ID", db::Value(qint64(1))}},
         {"SQL_LIVRE", db::Value("select 1")},
         "select count(*) from QXS_PARAMETROS where ID = 1 and SQL_LIVRE is not null"},
        {"dspSAPEnvio",
         {},
         {},
         {{"CODIGO", db::Value("10")},
          {"CODIGOSERVICO", db::Value(qint64(5))},
          {"NOMECAMPO", db::Value("C")},
          {"SEQUENCIA", db::Value(qint64(1))},
          {"NOMESUBCAMPO", db::Value("S")}},
         {"VALOR", db::Value("v")},
         "select count(*) from QXS_ENVIO where VALOR = 'v'"},
        {"dspSAPRetorno",
         {},
         {},
         {{"ID_REGISTRO", db::Value("R1")}, {"SEQUENCIA", db::Value(qint64(1))}},
         {"MENSAGEM", db::Value("m")},
         "select count(*) from QXS_RETORNO where MENSAGEM = 'm'"},
        {"dspGenerico",
         {},
         QString("select * from QXS_PROCESSOS where PROCESSO = 'GEN'"),
         {{"PROCESSO", db::Value("GEN")}},
         {"DES_PROCESSO", db::Value("GENERICO")},
         "select count(*) from QXS_PROCESSOS where DES_PROCESSO = 'GENERICO'"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.provedor);
        // Opened for its field list, from which the insert is built.
        const Packet vazio = cliente->abre(caso.provedor, caso.parametros, caso.sql);
        const auto inserida = cliente->aplica(caso.provedor, insercao(vazio, caso.insercao));
        ASSERT_EQ(inserida.errorCount, 0)
            << (inserida.errors.isEmpty() ? "" : inserida.errors[0].message.toStdString());
        // The row is read again because a modification needs the stored values as its original,
        // including columns the insert did not fill.
        const Packet lido = cliente->abre(caso.provedor, caso.parametros, caso.sql);
        // Exactly one row is required: more would mean that an earlier case left rows this
        // provider also reads, and row 0 might then be the wrong one to modify.
        ASSERT_EQ(lido.rows.size(), 1u);
        const auto alterada = cliente->aplica(caso.provedor, modificacao(lido, 0, {caso.alteracao}));
        ASSERT_EQ(alterada.errorCount, 0)
            << (alterada.errors.isEmpty() ? "" : alterada.errors[0].message.toStdString());
        EXPECT_EQ(cliente->inteiro(caso.confere), 1);
    }
}

TEST_F(QxSSE2E, ProcessesAndRecordsSaveByKey) {
    executa({"insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('<TODOS>', 'TODOS')",
             "insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'ORDEM')"});
    Packet p = cliente->abre("dspProcesso");
    ASSERT_EQ(p.rows.size(), 1u);  // '<TODOS>' is not a process to edit
    EXPECT_EQ(p.rows[0][0].toString(), "OSVAT");
    EXPECT_EQ(cliente->abre("dspProcComb").rows.size(), 2u);
    EXPECT_EQ(
        cliente->aplica("dspProcesso", modificacao(p, 0, {{"DES_PROCESSO", db::Value("NOVA")}})).errorCount,
        0);
    EXPECT_EQ(cliente->texto("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'OSVAT'"), "NOVA");

    // Records: the source password is stored encrypted, and an encrypted value is stored as it is.
    Packet r = cliente->abre("dspRegistro", {texto("PROCESSO", "OSVAT")});
    ASSERT_TRUE(r.rows.empty());
    const auto inserida =
        cliente->aplica("dspRegistro", insercao(r, {{"PROCESSO", db::Value("OSVAT")},
                                                    {"CODIGO_WS", db::Value(qint64(1))},
                                                    {"NOME_REGISTRO", db::Value("CABECALHO")},
                                                    {"BANCO", db::Value("O")},
                                                    {"SENHA", db::Value("segredo")}}));
    ASSERT_EQ(inserida.errorCount, 0)
        << (inserida.errors.isEmpty() ? "" : inserida.errors[0].message.toStdString());
    // QXS_REGISTROS holds a single row in this test, so the password can be read without a where
    // clause.
    const QString guardada = cliente->texto("select SENHA from QXS_REGISTROS");
    EXPECT_TRUE(guardada.startsWith("ENC:")) << guardada.toStdString();
    EXPECT_EQ(decifraSenhaOrigem(guardada), QString("segredo"));

    r = cliente->abre("dspRegistro", {texto("PROCESSO", "OSVAT")});
    ASSERT_EQ(r.rows.size(), 1u);
    // The stored text is sent back together with another change, as happens when a client saves a
    // record it has read. Encrypting it a second time would alter the column, and decrypting once
    // would then give the "ENC:" text and not "segredo".
    EXPECT_EQ(
        cliente
            ->aplica(
                "dspRegistro",
                modificacao(r, 0, {{"DES_REGISTRO", db::Value("Cabeçalho")}, {"SENHA", db::Value(guardada)}}))
            .errorCount,
        0);
    EXPECT_EQ(cliente->texto("select SENHA from QXS_REGISTROS"), guardada);
    // The client's own statement, found by key.
    r = cliente->abre("dspRegistro", {}, "select * from QXS_REGISTROS");
    EXPECT_EQ(cliente->aplica("dspRegistro", modificacao(r, 0, {{"SENHA", db::Value("outra")}})).errorCount,
              0);
    // A clear value sent through the client's own statement is encrypted as well, so the rule does
    // not depend on which statement opened the provider.
    EXPECT_EQ(decifraSenhaOrigem(cliente->texto("select SENHA from QXS_REGISTROS")), QString("outra"));
}

TEST_F(QxSSE2E, FieldsWriteOnlyTheirOwnColumnsFoundByKey) {
    executa(
        {"insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, DESCRICAO, "
         "NIVEL, TIPO_VALOR) values (1, 7, 'Order', 'Id', 'A', 'identificador', 2, 'T')",
         "insert into QXS_CAMPOS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, POSICAO_NO_SQL, "
         "CODIGO_WS_CAMPO, "
         "TIPO, DECIMAIS, FORMATO) values ('OSVAT', 1, 'CABECALHO', 1, 7, 'S', 0, 'X')"});
    const QList<rpc::ProviderParam> chave{texto("PROCESSO", "OSVAT"), texto("CODIGO_WS", "1"),
                                          texto("NOME_REGISTRO", "CABECALHO")};
    const Packet p = cliente->abre("dspCampo", chave);
    ASSERT_EQ(p.rows.size(), 1u);
    // TIPOC is the TIPO of the joined QXS_WS_CAMPOS, 'A' here, and not the 'S' stored in
    // QXS_CAMPOS_REGISTROS.
    EXPECT_EQ(p.rows[0][std::size_t(campo(p, "TIPOC"))].toString(), "A");

    // Another session changes a column that is not a key after the read: found by key all the same.
    auto outra = conecta("Vigilo");
    ASSERT_TRUE(outra->dml("update QXS_CAMPOS_REGISTROS set FORMATO = 'Y'"));
    // Six changes are sent, but just DECIMAIS belongs to QXS_CAMPOS_REGISTROS. The other five come
    // from the joined QXS_WS_CAMPOS and must be dropped without an error, since a client may send
    // them along with its own edits.
    const auto r = cliente->aplica("dspCampo", modificacao(p, 0,
                                                           {{"DECIMAIS", db::Value(qint64(2))},
                                                            {"NOME_CLASSE", db::Value("Outra")},
                                                            {"TIPOC", db::Value("X")},
                                                            {"DESCRICAO", db::Value("outra")},
                                                            {"NIVEL", db::Value(qint64(9))},
                                                            {"TIPO_VALOR", db::Value("N")}}));
    ASSERT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    EXPECT_EQ(cliente->inteiro("select DECIMAIS from QXS_CAMPOS_REGISTROS"), 2);
    EXPECT_EQ(cliente->texto("select FORMATO from QXS_CAMPOS_REGISTROS"), "Y");
    // The untouched columns joined in one text: 'Order', 'A', 'identificador', 2 and 'T' give
    // "OrderAidentificador2T". Any of the five rejected values getting through would change it.
    EXPECT_EQ(
        cliente->texto("select NOME_CLASSE || TIPO || DESCRICAO || NIVEL || TIPO_VALOR from QXS_WS_CAMPOS"),
        "OrderAidentificador2T");

    // The schedules find their rows by every column: a row changed underneath is not found.
    executa(
        {"insert into QXS_AGENDA (CODIGO, PROCESSO, TIPO, INTERVALO_MINUTOS) values (1, 'OSVAT', 'C', 10)"});
    const Packet agenda = cliente->abre("dspAgenda");
    ASSERT_TRUE(outra->dml("update QXS_AGENDA set INTERVALO_MINUTOS = 20"));
    // The packet still says 10 minutes while the table says 20, so a search by all old values
    // matches no row. The save is reported as one error and TIPO stays 'C', which keeps the other
    // session's change from being overwritten unseen.
    EXPECT_EQ(cliente->aplica("dspAgenda", modificacao(agenda, 0, {{"TIPO", db::Value("F")}})).errorCount, 1);
    EXPECT_EQ(cliente->texto("select TIPO from QXS_AGENDA"), "C");
}

TEST_F(QxSSE2E, DaySchedulePerDayRowsSaveWithQuotedNames) {
    // Without a client statement dspAgDia still describes its fields, which is what the insert
    // needs.
    const Packet vazio = cliente->abre("dspAgDia");
    const auto r = cliente->aplica(
        "dspAgDia", insercao(vazio, {{"DATAHORA", db::Value(db::Timestamp::fromDateTime(
                                                      rtl::encodeDateTime(2026, 12, 17, 8, 0, 0, 0)))},
                                     {"PROCESSO", db::Value("OSVAT")}}));
    ASSERT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    // The left join matters: this test stores no process OSVAT, so an inner join would return no
    // row. DES_PROCESSO is null here and belongs to another table than the one being saved.
    const Packet dia = cliente->abre("dspAgDia", {},
                                     "select A.*, P.DES_PROCESSO from QXS_AGENDA_DIA A left join "
                                     "QXS_PROCESSOS P on P.PROCESSO = A.PROCESSO");
    ASSERT_EQ(dia.rows.size(), 1u);
    // DES_PROCESSO is sent as a change although it comes from the join. It must be ignored,
    // neither causing an error nor stopping STATUS from being saved.
    EXPECT_EQ(
        cliente
            ->aplica("dspAgDia",
                     modificacao(dia, 0, {{"STATUS", db::Value("S")}, {"DES_PROCESSO", db::Value("nada")}}))
            .errorCount,
        0);
    EXPECT_EQ(cliente->texto("select STATUS from QXS_AGENDA_DIA"), "S");
}

TEST_F(QxSSE2E, NextStagingCodeInTextOrder) {
    for (const char *codigo : {"10", "11", "12", "9"})
        executa({QStringLiteral(
                     "insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, "
                     "NUMERO_DN) values ('%1', 5, 'C', 1, 'S', '01234')")
                     .arg(codigo)});
    // The row of service 6 has code '1', which sorts before '10'. If the service were not part of
    // the filter, the first call below would return it.
    executa(
        {"insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, NUMERO_DN) "
         "values ('10', 5, 'C', 2, 'S', '01234')",  // the same code twice counts once
         "insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, NUMERO_DN) "
         "values ('1', 6, 'C', 1, 'S', '01234')"});
    // Asks for the code that follows id within service 5 and dealer number 01234. An empty id asks
    // for the first one, and an empty answer means there is no next code.
    const auto proximo = [&](const QString &id) {
        return cliente->resultado("ObtemProximoID", {id, "5", "01234"}).toString();
    };
    // Codes are texts: "9" comes after "12".
    EXPECT_EQ(proximo(""), "10");
    // Code "10" is stored twice, with SEQUENCIA 1 and 2. The step must lead on to "11"; returning
    // "10" again would keep a caller that walks the codes on the same one.
    EXPECT_EQ(proximo("10"), "11");
    EXPECT_EQ(proximo("12"), "9");
    EXPECT_EQ(proximo("9"), "");
    // "13" is not a stored code, and the answer is empty even though "9" sorts after it as text.
    // The id passed in has to be one of the existing codes, not just a lower bound.
    EXPECT_EQ(proximo("13"), "");
    EXPECT_EQ(cliente->resultado("ObtemProximoID", {"", "5", "99999"}).toString(), "");
    // The service arrives as text but has to be a number; otherwise the call ends with an error
    // and not with an empty answer.
    EXPECT_THROW(cliente->resultado("ObtemProximoID", {"", "cinco", "01234"}), rpc::Error);
}

TEST_F(QxSSE2E, SourceConnectionsOnASecondEmbeddedDatabase) {
    // A database apart from the server's own. The process DAORIGEM is stored only here, so reading
    // it through dspOrigem proves that the provider uses the source connection.
    schema::testing::TestDatabase origem;
    {
        // The inner scope ends this connection before the server opens the same database as a
        // source.
        db::Connection c = origem.connect();
        c.execute("insert into QXS_PROCESSOS (PROCESSO) values ('DAORIGEM')");
    }
    // Four type names lead to the Firebird driver. Each round connects again over the previous
    // source connection, without closing it first.
    for (const char *tipo : {"FIREBIRD", "INTERBASE", "IB", "F"}) {
        EXPECT_TRUE(cliente->resultado("ConectaOrigem", {tipo, "host", origem.path(), "quem", "x"}).toBool())
            << tipo;
        const Packet p = cliente->abre("dspOrigem", {}, "select PROCESSO from QXS_PROCESSOS");
        ASSERT_EQ(p.rows.size(), 1u) << tipo;
        EXPECT_EQ(p.rows[0][0].toString(), "DAORIGEM");
    }
    // Unknown types answer false and do not throw. The lower-case "firebird" is among them: type
    // names are compared with regard to case.
    for (const QString &tipo : {QString("INFORMIX"), QString("I"), QString("firebird")})
        EXPECT_FALSE(cliente->resultado("ConectaOrigem", {tipo, "", origem.path(), "", ""}).toBool())
            << tipo.toStdString();
    // A failed connect closes the earlier one.
    EXPECT_THROW(cliente->abre("dspOrigem", {}, "select PROCESSO from QXS_PROCESSOS"), rpc::Error);
    // A database file that does not exist also answers false, and its name must not turn up in the
    // server log.
    EXPECT_FALSE(
        cliente->resultado("ConectaOrigem", {"FIREBIRD", "", servidor.pasta().file("nao.fdb"), "", ""})
            .toBool());
    EXPECT_FALSE(servidor.log().contains("nao.fdb"));
}

// The source connection of a session that pauses holds nothing either: another program's drop of a table
// read through it passes (it waits 5 s at most).
TEST_F(QxSSE2E, AnIdleSessionHoldsBackNoDropOfATableReadThroughItsSourceConnection) {
    schema::testing::TestDatabase origem;
    origem.connect().execute("create table T_ORIGEM (A integer)");
    ASSERT_TRUE(cliente->resultado("ConectaOrigem", {"FIREBIRD", "", origem.path(), "", ""}).toBool());
    // This read puts the table in use by the source connection. Were its transaction or statement
    // left open afterwards, the drop below would have to wait for it and fail.
    EXPECT_TRUE(cliente->abre("dspOrigem", {}, "select A from T_ORIGEM").rows.empty());
    // Connects straight to the source database, not through the server, and so plays the part of
    // the other program.
    db::Connection outra = origem.connect();
    // The database error is caught and recorded as a failure with its own text, so the checks
    // after the drop still run.
    try {
        outra.begin(5);
        outra.execute("drop table T_ORIGEM");
        outra.commit();
    } catch (const db::DbError &erro) {
        ADD_FAILURE() << erro.what();
    }
    EXPECT_THROW(cliente->abre("dspOrigem", {}, "select A from T_ORIGEM"), rpc::Error);
    // The failed read of the dropped table must not cost the session its source connection:
    // another table of the same database can still be read, and is empty here.
    EXPECT_EQ(cliente->abre("dspOrigem", {}, "select PROCESSO from QXS_PROCESSOS").rows.size(), 0u);
}

TEST_F(QxSSE2E, SourcePasswordsReachTheDriverInClear) {
    schema::testing::TestDatabase origem;
    QList<db::ConnectionParams> recebidos;
    // The first hook replaces the opening of source connections and the second, left empty here,
    // the clock. The lambda holds references to recebidos and origem, so both are declared before
    // the hooks object and outlive it. It records the parameters and returns an embedded
    // connection, so no Oracle or SQL Server is needed.
    GanchosQxSSDeTeste ganchos({[&](const db::ConnectionParams &p) {
                                    recebidos.append(p);
                                    return origem.connect();
                                },
                                {}});
    // The record saved through the records provider keeps the password encrypted.
    const Packet r = cliente->abre("dspRegistro", {texto("PROCESSO", "OSVAT")});
    ASSERT_EQ(cliente
                  ->aplica("dspRegistro", insercao(r, {{"PROCESSO", db::Value("OSVAT")},
                                                       {"CODIGO_WS", db::Value(qint64(1))},
                                                       {"NOME_REGISTRO", db::Value("R")},
                                                       {"SENHA", db::Value("senha-oracle")}}))
                  .errorCount,
              0);
    const QString cifrada = cliente->texto("select SENHA from QXS_REGISTROS");
    ASSERT_TRUE(cifrada.startsWith("ENC:"));

    EXPECT_TRUE(cliente->resultado("ConectaOrigem", {"ORACLE", "h", "ORCL", "u", cifrada}).toBool());
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0].kind, "ORACLE");
    EXPECT_EQ(recebidos[0].database, "ORCL");
    EXPECT_EQ(recebidos[0].password, "senha-oracle");
    // The user passed by the client, "u", is not used for Oracle: the driver gets the same user
    // that RetornaUsuarioBanco reports.
    EXPECT_EQ(recebidos[0].user, cliente->chama("RetornaUsuarioBanco").toString());

    // Emptied so that the count below covers the SQL Server attempts alone.
    recebidos.clear();
    // The vendor driver's first statement, "SET LANGUAGE 'Brazilian'", fails on the stand-in database: the
    // stock driver's attempt follows with the same settings.
    EXPECT_TRUE(
        cliente->resultado("ConectaOrigem", {"SQLSERVER", "h", "SRV01:DMS", "u", "senha-clara"}).toBool());
    // Both attempts must carry the same settings. "SRV01:DMS" is split at the colon into host and
    // database, which leaves the host argument "h" unused, and the user is VESK whatever the
    // client sends. The password has no "ENC:" prefix and passes unchanged.
    ASSERT_EQ(recebidos.size(), 2);
    for (const db::ConnectionParams &p : recebidos) {
        EXPECT_EQ(p.host, "SRV01");
        EXPECT_EQ(p.database, "DMS");
        EXPECT_EQ(p.user, "VESK");
        EXPECT_EQ(p.password, "senha-clara");
    }

    // A value that does not decrypt reaches no driver.
    recebidos.clear();
    // The prefix marks the value as encrypted, so a failed decryption ends the call with false
    // before any connection is tried. Passing the raw text on as a password would show up in
    // recebidos.
    EXPECT_FALSE(cliente->resultado("ConectaOrigem", {"ORACLE", "h", "ORCL", "u", "ENC:AAAA"}).toBool());
    EXPECT_TRUE(recebidos.isEmpty());
    EXPECT_FALSE(servidor.log().contains("senha-oracle"));
    EXPECT_FALSE(servidor.log().contains("senha-clara"));
}

// Writes a date or time in the text form in which the remote methods take it.
QString hora(rtl::DateTime valor) {
    return rpc::dateTimeText(valor);
}

TEST_F(QxSSE2E, DayScheduleWithAnInjectedClock) {
    rtl::DateTime agora = rtl::encodeDateTime(2026, 12, 17, 23, 35, 0, 0);  // a Thursday
    // The clock hook reads agora by reference, so a later assignment to the variable moves the
    // server's time without installing new hooks.
    GanchosQxSSDeTeste ganchos({{}, [&] { return agora; }});
    // HORA_INICIAL counts for its time of day; 1899-12-30 is the zero date of a DateTime. Schedule
    // 1 may run on each weekday, and schedule 2 is blocked on Thursdays by EXEC_QUI = 'N'.
    executa(
        {"insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, INTERVALO_MINUTOS, EXEC_DOM, "
         "EXEC_SEG, "
         "EXEC_TER, EXEC_QUA, EXEC_QUI, EXEC_SEX, EXEC_SAB) values (1, 'OSVAT', '1899-12-30 23:30:00', 'C', "
         "10, "
         "'S', 'S', 'S', 'S', 'S', 'S', 'S')",
         "insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, QUANTIDADE_EXECUCOES, "
         "INTERVALO_MINUTOS, "
         "EXEC_QUI) values (2, 'PMBAT', '1899-12-30 23:00:00', 'F', 3, 1, 'N')"});
    // 23:30 is past; 23:40 and 23:50 follow; the fixed schedule does not run on Thursdays.
    EXPECT_EQ(cliente->resultado("AgendouProcessos").toInteger(), 2);
    // Steps of 10 minutes from 23:30 give 23:40 and 23:50 after the clock's 23:35; the next,
    // 00:00, belongs to another day and is not planned. The inner query sorts the rows before
    // list() joins them, and 16 characters keep date, hour and minute.
    EXPECT_EQ(cliente->texto(
                  "select list(PROCESSO || ' ' || substring(cast(DATAHORA as varchar(30)) from 1 for 16), "
                  "',') from (select * from QXS_AGENDA_DIA order by DATAHORA)"),
              "OSVAT 2026-12-17 23:40,OSVAT 2026-12-17 23:50");
    // DATA_PROGRAMACAO is a day/month/year text that marks a schedule as planned for that day. The
    // mark is what makes a second call on the same day insert nothing; a schedule that does not
    // run that day stays unmarked.
    EXPECT_EQ(cliente->texto("select DATA_PROGRAMACAO from QXS_AGENDA where CODIGO = 1"), "17/12/2026");
    EXPECT_EQ(cliente->texto("select coalesce(DATA_PROGRAMACAO, 'nula') from QXS_AGENDA where CODIGO = 2"),
              "nula");
    // Marked for today: a second call inserts nothing.
    EXPECT_EQ(cliente->resultado("AgendouProcessos").toInteger(), 0);

    // The next day (a Friday) at 23:45: an exception of the process cancels it; '<TODOS>' cancels the day.
    agora = rtl::encodeDateTime(2026, 12, 18, 23, 45, 0, 0);
    executa({"insert into QXS_DATAS_NAO_AGENDAR (DATA, PROCESSO) values ('2026-12-18', 'OSVAT')"});
    // At 23:45 the run of 23:50 would still lie ahead, so the 0 comes from the exception date and
    // not from the hour.
    EXPECT_EQ(cliente->resultado("AgendouProcessos").toInteger(), 0);
    EXPECT_EQ(cliente->inteiro("select count(*) from QXS_AGENDA_DIA"), 2);
    agora = rtl::encodeDateTime(2026, 12, 19, 23, 45, 0, 0);
    executa({"insert into QXS_DATAS_NAO_AGENDAR (DATA, PROCESSO) values ('2026-12-19', '<TODOS>')"});
    EXPECT_EQ(cliente->resultado("AgendouProcessos").toInteger(), 0);
    EXPECT_EQ(cliente->inteiro("select count(*) from QXS_AGENDA where DATA_PROGRAMACAO = '2026-12-19'"), 0);

    // One row by hand; the same row again fails with 0.
    EXPECT_EQ(cliente
                  ->resultado("AgendaUmProcesso", {"PMBAT", hora(rtl::encodeTime(8, 2, 0, 0)),
                                                   hora(rtl::encodeDateTime(2026, 12, 20, 15, 0, 0, 0))})
                  .toInteger(),
              1);
    // The row takes its time from the second argument and its day from the third: 08:02 and 20
    // December 15:00 give 2026-12-20 08:02, and the 15:00 is dropped.
    EXPECT_EQ(cliente->inteiro("select count(*) from QXS_AGENDA_DIA where DATAHORA = '2026-12-20 08:02:00'"),
              1);
    // Just the unused time part of the day argument differs, 9:00 for 15:00, so this is the same
    // process at the same moment. The duplicate is answered with 0, not with an error.
    EXPECT_EQ(cliente
                  ->resultado("AgendaUmProcesso", {"PMBAT", hora(rtl::encodeTime(8, 2, 0, 0)),
                                                   hora(rtl::encodeDateTime(2026, 12, 20, 9, 0, 0, 0))})
                  .toInteger(),
              0);

    // Missed runs: the past rows without a status, and only those.
    executa({"update QXS_AGENDA_DIA set STATUS = 'S' where DATAHORA = '2026-12-17 23:40:00'"});
    // At 08:00 on the 20th three rows exist: 17th 23:40 with 'S', 17th 23:50 without a status, and
    // today's 08:02, still to come. Only the second is a missed run, so the statuses read "SN-" in
    // order of time.
    agora = rtl::encodeDateTime(2026, 12, 20, 8, 0, 0, 0);
    EXPECT_EQ(cliente->resultado("SetaNaoExecutados").toInteger(), 1);
    EXPECT_EQ(
        cliente->texto("select list(coalesce(STATUS, '-'), '') from (select * from QXS_AGENDA_DIA order by "
                       "DATAHORA)"),
        "SN-");
    EXPECT_EQ(cliente->resultado("SetaNaoExecutados").toInteger(), 0);
}

TEST_F(QxSSE2E, DatabaseDateAndTime) {
    const auto dataHora = rpc::dateTimeFromText(cliente->resultado("DataHoraBD").toString());
    const auto data = rpc::dateTimeFromText(cliente->resultado("DataBD").toString());
    // Both conversions may yield no value, so they are checked before being dereferenced below.
    ASSERT_TRUE(dataHora && data);
    // DataBD carries no time of day: cutting the value to its date leaves it unchanged.
    EXPECT_EQ(*data, rtl::dateOf(*data));
    // The two values come from separate calls, and midnight may pass between them, so a difference
    // of one day is accepted.
    EXPECT_NEAR(*data, rtl::dateOf(*dataHora), 1.0);
}

TEST_F(QxSSE2E, SessionMonitorAcrossTwoSessions) {
    auto guardio = conecta("Guardio");
    // Session ids are numbers, but the monitor methods take them as text while KickUser takes an
    // integer; both forms are used below.
    const qint64 idAjustor = cliente->rpc().sessionId();
    const QString id = QString::number(idAjustor);

    const Packet usuarios = dataset::decodePacket(guardio->resultado("RetornaListaUsuariosServer"));
    ASSERT_EQ(usuarios.fields.size(), 7);
    EXPECT_EQ(usuarios.fields[0].name, "ID");
    EXPECT_EQ(usuarios.fields[1].size, 100);
    QStringList nomes;
    // Column 1 holds the program name each session gave when connecting.
    for (const auto &linha : usuarios.rows) nomes << linha[1].toString();
    EXPECT_EQ(nomes, (QStringList{"Ajustor", "Guardio"}));

    // The three arguments are var parameters: the zeros are placeholders that the server
    // overwrites, which is why the call object is kept.
    const auto valores = guardio->qxss("RetornaValoresServer", {0, 0, hora(0)});
    EXPECT_GT(valores->value(0).toInteger(), 0);  // resident memory, kB
    EXPECT_GT(valores->value(1).toInteger(), 1);  // threads
    EXPECT_EQ(rpc::dateTimeFromText(valores->value(2).toString()),
              servidor.host().usuarios()->tPbHoraInicServer);

    // The trace of the other session: its statements, one line each, blanks collapsed.
    EXPECT_FALSE(guardio->resultado("MostraMonitor", {id}).toBool());
    // One session switches on the trace of the other. The statements that session runs from here
    // on are logged, until the trace is switched off.
    guardio->qxss("HabilitaMonitor", {true, id});
    // The uneven blanks are deliberate: the trace line must show the statement with single blanks.
    EXPECT_EQ(cliente->inteiro("select   count(*)    from QXS_PROCESSOS"), 0);
    cliente->dml("delete from QXS_LOG");
    const auto mostra = guardio->qxss("MostraMonitor", {id});
    ASSERT_TRUE(mostra->result().toBool());
    const QString trace = QString::fromUtf8(mostra->value(1).toByteArray());
    // Each line ends with CR LF, so the split leaves an empty last piece, which is skipped.
    // Exactly two lines must remain, one for each statement of the traced session; the monitoring
    // session's own calls add none.
    const QStringList linhas = trace.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << trace.toStdString();
    EXPECT_TRUE(linhas[0].endsWith(" -  select count(*) from QXS_PROCESSOS")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(" -  delete from QXS_LOG"));
    EXPECT_EQ(cliente->chama("MostraMonitor", {id}).toBool(), true);
    // Off: no more lines; the file stays.
    guardio->qxss("HabilitaMonitor", {false, id});
    cliente->dml("delete from QXS_COMANDO");
    // The trace can still be fetched after it was switched off, but the delete run in between must
    // be missing from it.
    EXPECT_FALSE(QString::fromUtf8(guardio->qxss("MostraMonitor", {id})->value(1).toByteArray())
                     .contains("QXS_COMANDO"));

    // Its own trace through TdmConexaoMestrio, and the answers for bad and unknown ids.
    cliente->chama("HabilitaMonitor", {true});
    cliente->dml("delete from QXS_ENVIO");
    // With the trace on again, the new statement is found at the end, complete with its line
    // ending.
    EXPECT_TRUE(QString::fromUtf8(guardio->qxss("MostraMonitor", {id})->value(1).toByteArray())
                    .endsWith(" -  delete from QXS_ENVIO\r\n"));
    // The two classes treat a malformed id differently: TdmConexaoMestrio answers false, while
    // TdmQxSS ends the call with an error.
    EXPECT_FALSE(cliente->chama("MostraMonitor", {"12a"}).toBool());
    // An id must be a plain number. Trailing letters, a path and an empty text are refused by both
    // methods, before such a value could serve to find a trace file.
    for (const char *ruim : {"12a", "../etc/passwd", ""}) {
        EXPECT_THROW(guardio->qxss("MostraMonitor", {ruim}), rpc::Error) << ruim;
        EXPECT_THROW(guardio->qxss("HabilitaMonitor", {true, ruim}), rpc::Error) << ruim;
    }
    // A well-formed id that belongs to no session is not an error; there is simply no trace to
    // show.
    EXPECT_FALSE(guardio->resultado("MostraMonitor", {"987654"}).toBool());
    guardio->qxss("HabilitaMonitor", {true, "987654"});  // no such session: nothing

    // Kick: the session's rows and registrations go; its TdmQxSS calls end with an error.
    ASSERT_EQ(cliente->resultado("ObtemProximoID", {"", "1", "1"}).toString(), "");
    // The call just before has succeeded on this session, so the errors that follow are due to the
    // kick and not to the arguments.
    guardio->qxss("KickUser", {int(idAjustor)});
    EXPECT_FALSE(servidor.host().usuarios()->linha(idAjustor));
    EXPECT_THROW(cliente->resultado("ObtemProximoID", {"", "1", "1"}), rpc::Error);
    EXPECT_THROW(cliente->resultado("DataBD"), rpc::Error);
    const Packet depois = dataset::decodePacket(guardio->resultado("RetornaListaUsuariosServer"));
    // The list shrinks to the remaining session at once, without the kicked client having to
    // disconnect.
    ASSERT_EQ(depois.rows.size(), 1u);
    EXPECT_EQ(depois.rows[0][1].toString(), "Guardio");
    guardio->qxss("KickUser", {int(idAjustor)});  // gone already: no error
}

TEST_F(QxSSE2E, TdmQxSSWithoutAConnectedSessionEndsWithAnError) {
    // Built directly and not through conecta, so ConectaBanco has not been called. Methods and
    // providers of TdmQxSS must both refuse such a session.
    ClienteQxSS novo(servidor.opcoesCliente("Renovo"));
    EXPECT_THROW(novo.resultado("DataHoraBD"), rpc::Error);
    EXPECT_THROW(novo.abre("dspProcesso"), rpc::Error);
}

// The status-monitor query of TdmConexaoMestrio on Firebird.
class StatusMonitor : public QxSSE2E {
protected:
    // Asks the connection class for its monitor provider. TdmQxSS has a dspMonitor of its own,
    // without the server row, which the last test covers.
    Packet abreMonitor() { return cliente->abre(kDspMonitor, {}, std::nullopt, kClasseConexao); }
    static QString valor(const Packet &p, std::size_t linha, const char *coluna) {
        return p.rows[linha][std::size_t(campo(p, coluna))].toString();
    }
    // Finds a row by service name, since the tests do not rely on the row order. When it is
    // missing, the failure is recorded and 0 returned, so the test goes on with the first row and
    // may report further mismatches.
    static std::size_t linhaDe(const Packet &p, const QString &servico) {
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            if (valor(p, i, "SERVICO") == servico) return i;
        ADD_FAILURE() << "no row " << servico.toStdString();
        return 0;
    }
};

TEST_F(StatusMonitor, StoppedRowsVersionVerdictsAndTheServerRow) {
    executa({"insert into GER_DBVERSAO (VERSAO) values ('5.2')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL) values (1, 1, 'Loja', "
             "'Loja SA')",
             "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('01234', 1, 1)",
             "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('05678', 1, 2)",
             "insert into QXS_VERSAO (PROGRAMA, VERSAO, VERSAOBD) values ('Envidor', '1.0.0.1', '5.3')",
             "insert into QXS_VERSAO (PROGRAMA, VERSAO, VERSAOBD) values ('Escutor', '1.10.0.0', '5.20')",
             "insert into QXS_VERSAO (PROGRAMA, VERSAO, VERSAOBD) values ('Colektra', '1.0.0.4', '5.19')",
             "insert into QXS_VERSAO (PROGRAMA, VERSAO, VERSAOBD) values ('Mestrio', '1.0.0.3', '5.19')",
             "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DTR_STATUS, STATUS, VERSAO) values ('01234', "
             "'Integracao qxs_comando', dateadd(-94 second to current_timestamp), 'A', null)",
             "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DTR_STATUS, STATUS, VERSAO) values ('01234', "
             "'Monitor qxs_comando', dateadd(-90 second to current_timestamp), 'A', '1.9.0.0')",
             "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DTR_STATUS, STATUS, VERSAO) values ('01234', "
             "'Collectors Ouvex', current_timestamp, 'E', '1.0.0.5')",
             "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DTR_STATUS, STATUS, VERSAO) values ('99999', "
             "'Outro', current_timestamp, 'A', '7')",
             "insert into GER_DBVERSAO (VERSAO) values ('')"});
    const Packet p = abreMonitor();
    QStringList colunas;
    for (const auto &f : p.fields) colunas << f.name;
    EXPECT_EQ(colunas, (QStringList{"NUMERO_DN", "SERVICO", "DESCRICAO", "DTR_STATUS", "STATUS", "OPERACAO",
                                    "NOME_FANTASIA", "RAZAO_SOCIAL", "DIFERENCA", "STATUS_CALC", "VERSAO",
                                    "STATUS_VERSAO", "STATUS_VERSAOBD"}));
    ASSERT_EQ(p.rows.size(), 5u);  // four monitor rows and one server row for two ZKB_PARAMETRO rows

    const std::size_t envidor = linhaDe(p, "Integracao qxs_comando");
    EXPECT_EQ(valor(p, envidor, "STATUS_CALC"), "P");  // 94 s old
    EXPECT_EQ(valor(p, envidor, "VERSAO"), "0.0.0.0");
    EXPECT_EQ(valor(p, envidor, "STATUS_VERSAO"), "NOK1");
    // Versions are compared part by part as numbers. As texts, "5.3" would sort after "5.19" and
    // the verdict would be wrong.
    EXPECT_EQ(valor(p, envidor, "STATUS_VERSAOBD"), "OK");  // 5.3 is older than 5.19
    EXPECT_EQ(valor(p, envidor, "NOME_FANTASIA"), "Loja");
    // DIFERENCA is a fraction of a day: 94 seconds are 94/86400, about 0.00109. The 1e-6 taken
    // off, roughly 0.09 s, leaves room for rounding, and there is no upper bound because the test
    // itself takes time.
    EXPECT_GT(p.rows[envidor][std::size_t(campo(p, "DIFERENCA"))].toDouble(), 94.0 / 86400 - 1e-6);

    const std::size_t escutor = linhaDe(p, "Monitor qxs_comando");
    EXPECT_EQ(valor(p, escutor, "STATUS_CALC"), "A");        // 90 s old
    EXPECT_EQ(valor(p, escutor, "STATUS_VERSAO"), "NOK1");   // 1.9.0.0 is older than 1.10.0.0
    EXPECT_EQ(valor(p, escutor, "STATUS_VERSAOBD"), "NOK");  // 5.20 is newer than 5.19

    const std::size_t colektra = linhaDe(p, "Collectors Ouvex");
    EXPECT_EQ(valor(p, colektra, "STATUS_CALC"), "E");
    EXPECT_EQ(valor(p, colektra, "STATUS_VERSAO"), "NOK2");
    EXPECT_EQ(valor(p, colektra, "STATUS_VERSAOBD"), "OK");

    const std::size_t outro = linhaDe(p, "Outro");
    EXPECT_EQ(valor(p, outro, "STATUS_VERSAO"), "OK");  // nothing expected
    // Dealer number 99999 has no row in ZKB_PARAMETRO. The monitor row must still be listed, with
    // null names, so the joins may not drop it.
    EXPECT_TRUE(p.rows[outro][std::size_t(campo(p, "NOME_FANTASIA"))].isNull());

    const std::size_t servidorLinha = linhaDe(p, "Servidor");
    EXPECT_EQ(valor(p, servidorLinha, "NUMERO_DN"), "00000");
    EXPECT_EQ(valor(p, servidorLinha, "DESCRICAO"), "Servidor de Integração (Mestrio/Pontelar)");
    EXPECT_EQ(valor(p, servidorLinha, "NOME_FANTASIA"), "SERVIDOR");
    EXPECT_EQ(valor(p, servidorLinha, "STATUS_CALC"), "A");
    EXPECT_EQ(valor(p, servidorLinha, "VERSAO"), "1.0.0.3");
    EXPECT_EQ(valor(p, servidorLinha, "STATUS_VERSAO"), "OK");
    EXPECT_EQ(valor(p, servidorLinha, "STATUS_VERSAOBD"), "OK");

    // Saved by key; the names and the computed status are never written.
    const auto r = cliente->aplica(
        kDspMonitor,
        modificacao(
            p, colektra,
            {{"STATUS", db::Value("A")}, {"STATUS_CALC", db::Value("Z")}, {"NOME_FANTASIA", db::Value("X")}}),
        kClasseConexao);
    // Three changes were sent and no error may come back, although STATUS_CALC is computed and
    // NOME_FANTASIA belongs to another table. Just STATUS is stored.
    ASSERT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    EXPECT_EQ(cliente->texto("select STATUS from QXS_MONITOR where SERVICO = 'Collectors Ouvex'"), "A");
    EXPECT_EQ(cliente->texto("select NOME_FANTASIA from GER_REVENDA"), "Loja");

    // Without ZKB_PARAMETRO rows there is no server row.
    executa({"delete from ZKB_PARAMETRO"});
    const Packet semParametro = abreMonitor();
    // The four monitor rows remain even though the table that links them to a dealer is now empty.
    EXPECT_EQ(semParametro.rows.size(), 4u);
    for (std::size_t i = 0; i < semParametro.rows.size(); ++i)
        EXPECT_NE(valor(semParametro, i, "SERVICO"), "Servidor");
}

TEST_F(StatusMonitor, TheIntegrationClassesMonitorRowsWithAnsiJoins) {
    executa(
        {"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL) values (1, 1, 'Loja', "
         "'Loja SA')",
         "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('01234', 1, 1)",
         "insert into QXS_MONITOR (NUMERO_DN, SERVICO, STATUS) values ('01234', 'Integracao qxs_comando', "
         "'A')"});
    const Packet p = cliente->abre("dspMonitor");
    // A single row, although ZKB_PARAMETRO has an entry: this provider adds no server row, unlike
    // the one of the connection class.
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(valor(p, 0, "RAZAO_SOCIAL"), "Loja SA");
    EXPECT_EQ(
        cliente
            ->aplica("dspMonitor",
                     modificacao(p, 0, {{"STATUS", db::Value("P")}, {"RAZAO_SOCIAL", db::Value("outra")}}))
            .errorCount,
        0);
    // Each of the two tables has one row, so the join without a condition gives one result. 'P'
    // and 'Loja SA' together show that the status was saved and the dealer's name left alone.
    EXPECT_EQ(cliente->texto("select STATUS || RAZAO_SOCIAL from QXS_MONITOR, GER_REVENDA"), "PLoja SA");
}

}  // namespace
}  // namespace qxs::server::testing
