// The SQL list conditions on 10,000 and on 100,000 items: IN lists in chunks of 1 and of 1,000, company and
// dealer groups (form 2) and two-column composite keys. Time should grow with the number of items (ten times
// the items in at most 15 times the time).
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "sqltext/list_conditions.h"

namespace {

using namespace qxs::sqltext;

QString numeros(int quantidade) {
    QStringList itens;
    for (int i = 1; i <= quantidade; ++i) itens << QString::number(i);
    return itens.join(',');
}

// Ten companies, each with a tenth of the items as its dealers.
QString empresasRevendas(int quantidade) {
    QStringList itens;
    for (int i = 0; i < quantidade; ++i) itens << QStringLiteral("%1.%2").arg(i * 10 / quantidade + 1).arg(i);
    return itens.join(',');
}

QString registros(int quantidade) {
    QStringList itens;
    for (int i = 0; i < quantidade; ++i) itens << QStringLiteral("%1;%2").arg(i * 10 / quantidade + 1).arg(i);
    return itens.join('|');
}

void BM_AjustaInSelectQtd(benchmark::State &state) {
    const QString lista = numeros(int(state.range(0)));
    const int bloco = int(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(ajustaInSelectQtd("CAMPO", lista, bloco, false));
    state.SetComplexityN(state.range(0));
    state.SetLabel(QStringLiteral("chunk %1").arg(bloco).toStdString());
}
BENCHMARK(BM_AjustaInSelectQtd)->ArgsProduct({{10000, 100000}, {1, 1000}})->Unit(benchmark::kMillisecond);

void BM_SQLEmpresaRevendaForm2(benchmark::State &state) {
    const QString lista = empresasRevendas(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sqlEmpresaRevendaVeskUtils(lista, "EMPRESA", "REVENDA", 2));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SQLEmpresaRevendaForm2)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SQLChaveCompostaTwoColumns(benchmark::State &state) {
    const QString lista = registros(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sqlChaveCompostaVeskUtils(lista, "EMPRESA;NRO_OS", ";", "|", ""));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SQLChaveCompostaTwoColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
