// The message engine: whole requests per second (the service document looked up, read, its values filled,
// the main query, a 100-row main loop whose lines call a user function, the answer through MontaXmlLayout),
// once without and once with a nested group queried once per main row, through the test's SOAP query
// service on an embedded database. In the same run, the bare SOAP round trips of each request: the same
// request texts posted and answered, without the engine's work.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <memory>

#include "db/connection.h"
#include "engine/message/qxc_modulos.h"
#include "engine/message/testing/qxcs_test_server.h"
#include "engine/message/testing/request_driver.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"

namespace {

using namespace qxs::engine;
using namespace qxs::engine::testing;

// Each line opens with the node's own number, its parent's number and its place among that
// parent's children, counted from zero: 4|3|0 and 5|3|1 are the first and second children of node
// 3. A new line has to continue this numbering.
const QString kSaida =
    "1|0|0[$]/MESSAGE;;;0;;;S\\\r\n"
    "2|1|0[$]/MESSAGE/RESULT;;;0;;;S\\\r\n"
    "3|2|0[$]/MESSAGE/RESULT/PRINCIPAL;;;1;CLIENTE|NOME;;N\\\r\n"
    "4|3|0[$]/MESSAGE/RESULT/PRINCIPAL/CLIENTE;<FT>Maiusculas[<OU>NOME</OU>]</FT>;"
    "ID=<OU>CLIENTE</OU>|DDD=<OU>DDD_TELEFONE</OU>;0;;;S\\\r\n"
    "5|3|1[$]/MESSAGE/RESULT/PRINCIPAL/TELEFONE;<OU>TELEFONE</OU>;;0;;;S\\\r\n";
// Appended directly after kSaida, so its numbers carry on from there: 6|3|2 is the third child of
// node 3, the main row's element, and 7 hangs below 6.
const QString kAninhado =
    "6|3|2[$]/MESSAGE/RESULT/PRINCIPAL/CONTATOS;;;1;CONTATO;;N\\\r\n"
    "7|6|0[$]/MESSAGE/RESULT/PRINCIPAL/CONTATOS/CONTATO;<OU>CONTATO</OU>;;0;;;S\\\r\n";

// Both variants declare the PRINCIPAL and CONTATOS queries and differ only in the output lines, so
// the nested group is the only difference between the two measurements.
QString documento(bool aninhado) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QorvTVConfig><INPUT><ELEMENT_INPUT><![CDATA["
           "DN;/MESSAGE/COMMAND/REQUEST/PARAM;NAME=\"DEALER\";VALUE;N\\]]></ELEMENT_INPUT>"
           "<COMMAND_INPUT NAME=\"PRINCIPAL\"><![CDATA[select CLIENTE, NOME, DDD_TELEFONE, TELEFONE\\ from "
           "FAT_CLIENTE"
           "\\ where CEP_ENTREGA <> <IN>DN</IN> order by CLIENTE\\]]></COMMAND_INPUT>"
           "<COMMAND_INPUT NAME=\"CONTATOS\"><![CDATA[select CONTATO from CAC_CONTATO\\ where CLIENTE = "
           "<#PRINCIPAL|S:CLIENTE#>\\]]></COMMAND_INPUT></INPUT><OUTPUT><XML_OUTPUT "
           "NAME=\"MASTER\"><![CDATA[" +
           kSaida + (aninhado ? kAninhado : QString()) +
           "]]></XML_OUTPUT></OUTPUT><SOURCE><MODULO NAME=\"F\"><![CDATA[function Maiusculas(A: String): "
           "String;\\"
           "begin Result := AnsiUpperCase(Trim(A)); end;\\]]></MODULO></SOURCE></QorvTVConfig>";
}

// The DTD and NAME given here must match NOME_SERVICO and NOME_METODO of a row that Ambiente
// inserts. The DEALER value feeds the DN input of the main query, and since no CEP_ENTREGA equals
// 12345, all 100 clients pass its filter.
QString pedido(const char *metodo) {
    return QStringLiteral(
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\"><COMMAND><REQUEST NAME=\"%1\" DTD=\"Clientes\" "
               "ID=\"1\" VERSION=\"1.0\"><PARAM NAME=\"DEALER\" VALUE=\"12345\"/></REQUEST></COMMAND>"
               "</MESSAGE>")
        .arg(QLatin1String(metodo));
}

// Members are destroyed in reverse order: the engine module goes first, then the server, and the
// folder and database they were built on last.
struct Ambiente {
    qxs::schema::testing::TestDatabase base;
    qxs::testing::TempDir pasta;
    std::unique_ptr<QxCSTestServer> servidor;
    std::unique_ptr<TdmQxCModulos> modulos;

    Ambiente() {
        qxs::db::Connection conexao = base.connect();
        conexao.begin();
        // Client 7 gets the phone 5555-0007 and the single contact 1007, so the nested query finds
        // exactly one row for each main row.
        for (int i = 1; i <= 100; ++i) {
            conexao.execute(
                "insert into FAT_CLIENTE (CLIENTE, NOME, CEP_ENTREGA, DDD_TELEFONE, TELEFONE) "
                "values (?, ?, '01000-000', '11', ?)",
                {i, QStringLiteral("cliente número %1").arg(i),
                 QStringLiteral("5555-%1").arg(i, 4, 10, QLatin1Char('0'))});
            conexao.execute(
                "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, ?, ?)",
                {1000 + i, i});
        }
        for (const auto &[metodo, aninhado] :
             {std::pair{"GetClientes", false}, std::pair{"GetContatos", true}})
            conexao.execute(
                "insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, VERSAO, TIPO_CONFIG, "
                "CONFIGURACAO) values ('Clientes', ?, '1', 'C', ?)",
                {metodo, documento(aninhado)});
        // Committed before the server starts, because other connections cannot see uncommitted
        // rows.
        conexao.commit();
        // The server has to exist before the module, whose ini file carries the server's URL and
        // the same user and password.
        servidor = std::make_unique<QxCSTestServer>(base.params(), "motor", "tok");
        modulos = std::make_unique<TdmQxCModulos>(pasta.write(
            "QxC.ini",
            ("[SOAP]\r\nURL=" + servidor->url() + "\r\n[IDENTIFICACAO]\r\nUSER=motor\r\nPASSWD=tok\r\n")
                .toUtf8()));
    }
};

// Built on the first call and shared by all four benchmarks. They call it ahead of their timed
// loops, so the setup is not measured.
Ambiente &ambiente() {
    static Ambiente a;
    return a;
}

void BM_Request(benchmark::State &state, const char *metodo) {
    Ambiente &a = ambiente();
    const QString texto = pedido(metodo);
    for (auto _ : state) {
        const RespostaPedido resposta = RespondePedido(*a.modulos, texto);
        if (!resposta.erro.isEmpty() || resposta.xml.isEmpty()) {
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            state.SkipWithError(resposta.erro.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(resposta.xml);
    }
    // The timed loop leaves calls of many requests behind. Clearing them and running one more
    // request outside the timing gives the round trips of a single request.
    a.servidor->clearCalls();
    RespondePedido(*a.modulos, texto);
    state.counters["round_trips"] = double(a.servidor->calls().size());
    state.SetItemsProcessed(state.iterations());
}

// The same request texts as one request sends, each posted on a fresh connection as the engine does.
void BM_RoundTrips(benchmark::State &state, const char *metodo) {
    Ambiente &a = ambiente();
    // Without this, calls left by an earlier benchmark would be replayed too.
    a.servidor->clearCalls();
    RespondePedido(*a.modulos, pedido(metodo));
    QStringList pedidos;
    for (const QxCSCall &call : a.servidor->calls()) pedidos << call.request;
    for (auto _ : state) {
        for (const QString &p : pedidos)
            benchmark::DoNotOptimize(GetQxCSService(false, a.modulos->UrlWebService())->GetBuscar(p));
    }
    state.counters["round_trips"] = double(pedidos.size());
    // One item is the whole set of round trips of a request, not a single post, so the rate
    // compares directly with that of BM_Request.
    state.SetItemsProcessed(state.iterations());
}

// Real time is used because the work on the server's side and the waiting for it would not show in
// this thread's CPU time.
BENCHMARK_CAPTURE(BM_Request, flat_100_rows, "GetClientes")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RoundTrips, flat_100_rows, "GetClientes")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Request, nested_per_row, "GetContatos")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RoundTrips, nested_per_row, "GetContatos")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
