// The sender's command processing: commands per second of ExecutaComando called back to back (one record of
// 31 mapped fields over a one-row source, one document per command, posted to a local cpp-httplib endpoint)
// through Mestrio in this process on an embedded database, against the bare cost in the same run: the same
// server calls, recorded from one engine run and sent again through the client layer's connection, and the
// same post.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "client/conexao_qxszk.h"
#include "services/postagem.h"
#include "services/sv_col_exp.h"
#include "cliente_bench.h"
#include "servidor_bench.h"

namespace {

using qxs::services::ValorInteiro;
using qxs::services::ValorTexto;

const QString kSenha = QStringLiteral("bench-envidor");
const QString kDealer = QStringLiteral("12345");
constexpr int kCampos = 30;  // source columns after the identifier
const QByteArray kResposta = "<MESSAGE><RESULT><STATUS>OK</STATUS></RESULT></MESSAGE>";

class Endpoint {
public:
    Endpoint() {
        servidor_.Post(".*", [this](const httplib::Request &req, httplib::Response &res) {
            ultimo_ = QByteArray::fromStdString(req.body);
            res.set_content(kResposta.toStdString(), "text/xml; charset=utf-8");
        });
        porta_ = servidor_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { servidor_.listen_after_bind(); });
    }
    ~Endpoint() {
        servidor_.stop();
        thread_.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/OrderService").arg(porta_); }
    QByteArray ultimo() const { return ultimo_; }

private:
    httplib::Server servidor_;
    int porta_ = 0;
    std::thread thread_;
    QByteArray ultimo_;
};

// The server, the endpoint, the connection module and the engine module, with one process "BENCH" whose
// record maps the 31 columns of ORIGEM30 onto the attributes of one ORDER element.
class Ambiente {
public:
    Ambiente() : servidor_(kSenha) {
        conexao = qxs::bench::conectaCliente(servidor_, kSenha, QStringLiteral("Envidor"));
        preparaTabelas();
        modulo = std::make_unique<qxs::services::TdmSvColExp>(*conexao);
        modulo->sPbNumeroDN = kDealer;
        modulo->DirTrabalho = servidor_.pasta() + "/trab";
        modulo->setArquivoLog(servidor_.pasta() + "/SrvQxS.log");
    }

    void novoComando() {
        executa("insert into QXS_COMANDO (ID, PROCESSO, NUMERO_DN) values (:ID, 'BENCH', :DN)",
                {ValorInteiro("ID", ++ultimoId_), ValorTexto("DN", kDealer)});
    }
    void executa(const QString &comando, const QList<qxs::client::ParametroSql> &parametros = {}) {
        if (!conexao->ExecutaDMLParam({comando, parametros}))
            throw std::runtime_error((comando + ": " + conexao->GetMensagemErro()).toStdString());
    }

    Endpoint endpoint;
    std::unique_ptr<qxs::client::TdmConexaoQxSZK> conexao;
    std::unique_ptr<qxs::services::TdmSvColExp> modulo;

private:
    void preparaTabelas() {
        QString colunas = QStringLiteral("ID integer");
        QString nomes = QStringLiteral("ID");
        QString valores = QStringLiteral("1");
        for (int i = 1; i <= kCampos; ++i) {
            colunas += QStringLiteral(", C%1 varchar(20)").arg(i);
            nomes += QStringLiteral(", C%1").arg(i);
            valores += QStringLiteral(", 'valor %1'").arg(i);
        }
        conexao->ExecutaDireto("create table ORIGEM30 (" + colunas + ")");
        executa("insert into ORIGEM30 (" + nomes + ") values (" + valores + ")");
        executa(
            "update or insert into QXS_PARAMETROS_SERVICO (ID, INDICATIVO_ERRO) values (1, '<ERROR>') "
            "matching (ID)");
        executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (3, 'OrderService -> Bench')");
        executa("insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (3, :DN, :URL)",
                {ValorTexto("DN", kDealer), ValorTexto("URL", endpoint.url())});
        executa("insert into QXS_PROCESSOS (PROCESSO) values ('BENCH')");
        executa(
            "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, SQL_REGISTRO, BANCO, CONEXAO, "
            "USUARIO, SENHA, HOST, POSICAO_ID) values ('BENCH', 3, 'R', :SQL, 'F', :BANCO, 'SYSDBA', 'x', "
            "'localhost', 1)",
            {ValorTexto("SQL", "select " + nomes + " from ORIGEM30"),
             ValorTexto("BANCO", servidor_.parametros().database)});
        struct No {
            QString classe, campo, tipoValor;
            int nivel, posicao;
            QString preencher, padrao;
        };
        QList<No> nos = {{"MESSAGE", "MESSAGE", "N", 1, 0, {}, {}},
                         {"MESSAGE", "DTD", "A", 1, 0, "S", "XMLMSG"},
                         {"ORDER", "ORDER", "N", 2, 0, {}, {}},
                         {"ORDER", "ID", "A", 2, 1, {}, {}}};
        for (int i = 1; i <= kCampos; ++i)
            nos.append({"ORDER", QStringLiteral("C%1").arg(i), "A", 2, i + 1, {}, {}});
        int codigo = 0;
        for (const No &n : nos) {
            ++codigo;
            executa(
                "insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, "
                "NIVEL, "
                "TIPO_VALOR) values (3, :C, :CL, :CA, 'U', :N, :T)",
                {ValorInteiro("C", codigo), ValorTexto("CL", n.classe), ValorTexto("CA", n.campo),
                 ValorInteiro("N", n.nivel), ValorTexto("T", n.tipoValor)});
            executa(
                "insert into QXS_CAMPOS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, POSICAO_NO_SQL, "
                "CODIGO_WS_CAMPO, PREENCHER, VALOR_DEFAULT) values ('BENCH', 3, 'R', :P, :C, :PR, :VD)",
                {ValorInteiro("P", n.posicao), ValorInteiro("C", codigo), ValorTexto("PR", n.preencher),
                 ValorTexto("VD", n.padrao)});
        }
    }

    qxs::bench::ServidorBench servidor_;
    int ultimoId_ = 0;
};

std::unique_ptr<Ambiente> gAmbiente;

Ambiente &ambiente() {
    if (!gAmbiente) gAmbiente = std::make_unique<Ambiente>();
    return *gAmbiente;
}

// The server calls of one engine run in the steady state (the first run inserts the monitor row), recorded
// as the client layer sent them, and the document that run posted.
struct Gravacao {
    QList<QCborMap> pedidos;
    QString documento;
};

Gravacao grava(Ambiente &a) {
    Gravacao g;
    for (int vez = 0; vez < 2; ++vez) {
        g.pedidos.clear();
        a.novoComando();
        a.conexao->ConexaoBD().setRecorder([&](const QCborMap &pedido) { g.pedidos << pedido; });
        const bool executou = a.modulo->ExecutaComando(false);
        a.conexao->ConexaoBD().setRecorder(nullptr);
        if (!executou) throw std::runtime_error(a.modulo->Desc_Exception.toStdString());
    }
    g.documento = QString::fromUtf8(a.endpoint.ultimo());
    return g;
}

using Relogio = std::chrono::steady_clock;

// Each iteration runs one command through the engine and then the bare cost (the recorded calls sent again
// and the same post), timed apart, so that both meet the same load of the machine; the iteration's time is
// the engine's.
void BM_ExecutaComandoContraBase(benchmark::State &state) {
    Ambiente &a = ambiente();
    const Gravacao gravacao = grava(a);
    const qxs::services::OpcoesPostagem opcoes;
    double motor = 0;
    double base = 0;
    for (auto _ : state) {
        a.novoComando();
        const auto t0 = Relogio::now();
        if (!a.modulo->ExecutaComando(false))
            throw std::runtime_error(a.modulo->Desc_Exception.toStdString());
        const auto t1 = Relogio::now();
        for (const QCborMap &pedido : gravacao.pedidos) a.conexao->ConexaoBD().resend(pedido);
        qxs::services::PostaTexto(a.endpoint.url(), gravacao.documento, opcoes.conexao, opcoes.respostaEnvio,
                                  {});
        const auto t2 = Relogio::now();
        const double m = std::chrono::duration<double>(t1 - t0).count();
        motor += m;
        base += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(m);
    }
    const double n = double(state.iterations());
    state.counters["engine_cmd_per_s"] = n / motor;
    state.counters["base_cmd_per_s"] = n / base;
    state.counters["ratio"] = motor / base;
    state.counters["server_calls"] = double(gravacao.pedidos.size());
}

BENCHMARK(BM_ExecutaComandoContraBase)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->Repetitions(3)
    ->UseManualTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    gAmbiente.reset();
    benchmark::Shutdown();
    return 0;
}
