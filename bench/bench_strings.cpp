// The utility library's string routines that walk a whole text: BuscaTroca, StringToStringList and
// SeparaCamposSelecionados on texts of 100 KB and 1 MB, so that their growth with the text's length shows.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "utility/alignment.h"
#include "utility/strings.h"

namespace {

// About `bytes` characters of fields "ITEM_<n>" separated by ";".
QString campos(qint64 bytes) {
    QString texto;
    texto.reserve(bytes + 16);
    for (int i = 0; texto.size() < bytes; ++i) texto += QStringLiteral("ITEM_%1;").arg(i);
    return texto;
}

// Every ";" becomes "; ": the text grows at each replacement, so every later position shifts.
void BM_BuscaTroca(benchmark::State &state) {
    const QString texto = campos(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qxs::utility::buscaTroca(texto, ";", "; "));
    state.SetBytesProcessed(state.iterations() * texto.size());
}
BENCHMARK(BM_BuscaTroca)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Every field of the text as an item of the list.
void BM_StringToStringList(benchmark::State &state) {
    const QString texto = campos(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qxs::utility::stringToStringList(texto, QString(), ";"));
    state.SetBytesProcessed(state.iterations() * texto.size());
}
BENCHMARK(BM_StringToStringList)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The last field (a negative number walks every separator).
void BM_SeparaCamposSelecionados(benchmark::State &state) {
    const QString texto = campos(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qxs::utility::separaCamposSelecionados(-1, texto, ";"));
    state.SetBytesProcessed(state.iterations() * texto.size());
}
BENCHMARK(BM_SeparaCamposSelecionados)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
