// The configuration import: a generated script of 10 000 rows over five tables imported through the
// application server (parse, merge by key, one change packet per table, one transaction), against applying
// the same rows as one ApplyUpdatesMem delta per table in one transaction, in the same run. Both start from
// empty tables; the emptying is not timed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "client/conexao_qxszk.h"
#include "config_script/importa_configuracao.h"
#include "dataset/client_data_set.h"
#include "rtl/codepage.h"
#include "cliente_bench.h"
#include "servidor_bench.h"

namespace {

// Passed both to the server when it is built and to the client that connects to it, so the two
// have to stay the same value.
const QString kSenha = QStringLiteral("bench-config-script");
// Five tables of 2000 rows make the 10 000 rows of a round. The rate counters below carry the
// factor 5 as a literal, so a change in the number of tables has to be made there too.
constexpr int kLinhasPorTabela = 2000;
// Has to keep the order of tabelas(): BM_AplicaMesmasLinhas builds its sets from that list and
// picks the table name for set i from this one. A table missing here would also not be emptied
// between rounds.
const QStringList kTabelas{"QXS_PROCESSOS", "QXS_WEBSERVICES", "QXS_WS_CAMPOS", "QXS_FUNCAO", "QXS_VERSAO"};

// Each table's rows: its column list and, per row, the values as the script writes them and as data.
struct Tabela {
    QString nome;
    QStringList colunas;
    // Takes the row number, from 1, and gives SQL literals with their apostrophes included;
    // valores gives the same row as typed data. Both lists follow the order of colunas, and a
    // change to one needs the same change in the other or the two benchmarks no longer write equal
    // rows.
    std::function<QStringList(int)> textos;
    std::function<QList<qxs::db::Value>(int)> valores;
};

QList<Tabela> tabelas() {
    using qxs::db::Value;
    return {
        {"QXS_PROCESSOS", {"PROCESSO", "DES_PROCESSO"},
         [](int i) { return QStringList{QStringLiteral("'P%1'").arg(i), QStringLiteral("'Processo %1'").arg(i)}; },
         [](int i) { return QList<Value>{QStringLiteral("P%1").arg(i), QStringLiteral("Processo %1").arg(i)}; }},
        {"QXS_WEBSERVICES", {"CODIGO_WS", "NOME_WS"},
         [](int i) { return QStringList{QString::number(i), QStringLiteral("'Servico %1'").arg(i)}; },
         [](int i) { return QList<Value>{qint64(i), QStringLiteral("Servico %1").arg(i)}; }},
        {"QXS_WS_CAMPOS", {"CODIGO_WS", "CODIGO_WS_CAMPO", "NOME_CLASSE", "NOME_CAMPO", "DESCRICAO", "NIVEL"},
         [](int i) {
             // The first column is 1 in all rows, so the second tells them apart. The description
             // holds a line break inside its literal, so a statement of the script cannot be taken
             // to end with its line.
             return QStringList{"1", QString::number(i), "'Classe'", QStringLiteral("'Campo%1'").arg(i),
                                QStringLiteral("'Linha um\r\nlinha dois %1'").arg(i), "2"};
         },
         [](int i) {
             return QList<Value>{qint64(1), qint64(i), QStringLiteral("Classe"), QStringLiteral("Campo%1").arg(i),
                                 QStringLiteral("Linha um\r\nlinha dois %1").arg(i), qint64(2)};
         }},
        {"QXS_FUNCAO", {"CODIGO", "NOME", "COMANDO"},
         [](int i) {
             // Inside the literal the script writes #$%@ where the data below has an apostrophe.
             // arg() leaves that mark alone, since it replaces only a percent sign followed by a
             // digit. The semicolons in the function body show why a bare semicolon cannot mark
             // the end of a statement.
             return QStringList{QStringLiteral("%1.00").arg(i), QStringLiteral("'F%1: string'").arg(i),
                                QStringLiteral("'function F%1: string;\r\nbegin Result := #$%@x#$%@; end;'").arg(i)};
         },
         [](int i) {
             // An unscaled number and its count of decimals: row 7 gives 700 with 2 decimals, the
             // 7.00 that the script writes.
             return QList<Value>{qxs::db::Decimal{qint64(i) * 100, 2}, QStringLiteral("F%1: string").arg(i),
                                 QStringLiteral("function F%1: string;\r\nbegin Result := 'x'; end;").arg(i)};
         }},
        {"QXS_VERSAO", {"PROGRAMA", "VERSAO", "VERSAOBD"},
         [](int i) { return QStringList{QStringLiteral("'Programa%1'").arg(i), "'1.0.0.3'", "'1'"}; },
         [](int i) { return QList<Value>{QStringLiteral("Programa%1").arg(i), QStringLiteral("1.0.0.3"), QStringLiteral("1")}; }},
    };
}

class Ambiente {
public:
    // The server is started in the initialiser list, before the body connects the client to it.
    // The script is generated once here, outside any timing, and read again in each round.
    Ambiente() : servidor_(kSenha) {
        conexao = qxs::bench::conectaCliente(servidor_, kSenha, QStringLiteral("Ajustor"));
        script = servidor_.pasta() + QStringLiteral("/bench.sql");
        QString texto = QStringLiteral("[EXCLUI]=N\r\n[EXPRESSA]=N\r\n");
        // The first row comes out as: insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO), a line
        // break, then values ('P1','Processo 1');%F$
        for (const Tabela &t : tabelas())
            for (int i = 1; i <= kLinhasPorTabela; ++i)
                texto += QStringLiteral("insert into ") + t.nome + QStringLiteral(" (") + t.colunas.join(u',') +
                         QStringLiteral(")\r\n values (") + t.textos(i).join(u',') + QStringLiteral(");%F$\r\n");
        QFile arquivo(script);
        if (!arquivo.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the script");
        arquivo.write(qxs::rtl::toCodePage(texto, qxs::rtl::kCodePageWindowsLatin1));
    }

    // Runs before the clock starts in each round. A failed delete throws, because rows left from
    // the round before would change the work that either benchmark measures.
    void esvazia() {
        for (const QString &t : kTabelas)
            if (!conexao->ExecutaDireto(QStringLiteral("delete from ") + t))
                throw std::runtime_error(conexao->GetMensagemErro().toStdString());
    }

    std::unique_ptr<qxs::client::TdmConexaoQxSZK> conexao;
    QString script;

private:
    qxs::bench::ServidorBench servidor_;
};

// A pointer rather than a function's static, so that main can destroy the server and client while
// its QCoreApplication still exists. It is filled on first use, and both benchmarks share it.
std::unique_ptr<Ambiente> gAmbiente;
Ambiente &ambiente() {
    if (!gAmbiente) gAmbiente = std::make_unique<Ambiente>();
    return *gAmbiente;
}

using Relogio = std::chrono::steady_clock;
double segundos(Relogio::time_point de) {
    return std::chrono::duration<double>(Relogio::now() - de).count();
}

void BM_ImportaConfiguracao(benchmark::State &state) {
    Ambiente &a = ambiente();
    for (auto _ : state) {
        a.esvazia();
        const auto inicio = Relogio::now();
        const qxs::config::ResultadoImportacao r =
            qxs::config::ImportaConfiguracao(*a.conexao, a.script, false, nullptr, true, false);
        // The time is noted before the result is checked, so the check stays out of it.
        state.SetIterationTime(segundos(inicio));
        if (!r.gravada) throw std::runtime_error(r.erro.toStdString());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kLinhasPorTabela) * 5 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_AplicaMesmasLinhas(benchmark::State &state) {
    Ambiente &a = ambiente();
    for (auto _ : state) {
        a.esvazia();
        // The sets of the same rows, made before the clock starts.
        std::vector<std::unique_ptr<qxs::dataset::ClientDataSet>> conjuntos;
        // The sets are opened on tables just emptied, so they start without rows and their changes
        // consist only of the rows appended here.
        for (const Tabela &t : tabelas()) {
            std::unique_ptr<qxs::dataset::ClientDataSet> cds;
            if (!a.conexao->RetornaDataset(cds, QStringLiteral("select * from ") + t.nome, QString()))
                throw std::runtime_error(a.conexao->GetMensagemErro().toStdString());
            for (int i = 1; i <= kLinhasPorTabela; ++i) {
                cds->append();
                const QList<qxs::db::Value> valores = t.valores(i);
                for (qsizetype c = 0; c < t.colunas.size(); ++c) cds->field(t.colunas[c]).setValue(valores[c]);
                cds->post();
            }
            conjuntos.push_back(std::move(cds));
        }
        const auto inicio = Relogio::now();
        bool ok = a.conexao->IniciaTransacao();
        // The first failure skips the remaining tables and the commit; it is raised once the time
        // has been noted.
        for (size_t i = 0; ok && i < conjuntos.size(); ++i)
            ok = a.conexao->ApplyUpdatesMem(*conjuntos[i], kTabelas[qsizetype(i)], 0);
        ok = ok && a.conexao->ComitaTransacao();
        state.SetIterationTime(segundos(inicio));
        if (!ok) throw std::runtime_error(a.conexao->GetMensagemErro().toStdString());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kLinhasPorTabela) * 5 * state.iterations(), benchmark::Counter::kIsRate);
}

// Manual time makes the reported figures and the rows/s rate rest on the span between inicio and
// SetIterationTime. Three rounds of 10 000 rows taking 6 s in total would show as 5000 rows/s.
BENCHMARK(BM_ImportaConfiguracao)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AplicaMesmasLinhas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    gAmbiente.reset();
    benchmark::Shutdown();
    return 0;
}
