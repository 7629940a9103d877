// Calls per second of typical user functions (zero-padding a number, reformatting a date) run by the
// interpreter, against the same functions written in C++ over the same runtime routines.
#include <benchmark/benchmark.h>

#include "pascal/program.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"
#include "rtl/text.h"

namespace {

using qxs::pascal::Program;
using qxs::pascal::Value;

// The script is compiled once, on the first call, and the static keeps it for the whole run, so
// both Pascal benchmarks share one program and neither times the compilation.
Program &functions() {
    static Program program = Program::compile(QStringLiteral(
        "Unit QxCQorvPascal;\r\n\r\n"
        "function StrZero(Valor: string; Tamanho: integer): string;\r\n"
        "begin\r\n"
        "  Result := Trim(Valor);\r\n"
        "  while Length(Result) < Tamanho do\r\n"
        "    Result := '0' + Result;\r\n"
        "end;\r\n"
        "function FormataData(Data: string): string;\r\n"
        "begin\r\n"
        "  Result := FormatDateTime('yyyy-mm-dd', StrToDate(Data));\r\n"
        "end;\r\n\r\n"
        "end.\r\n"));
    return program;
}

// Takes the same steps as the script's StrZero, one concatenation per missing zero: " 42 " with 10
// is trimmed to "42" and padded in eight passes to "0000000042". A text already as long as tamanho
// comes back trimmed but never cut.
QString strZero(const QString &valor, int tamanho) {
    QString result = qxs::rtl::trim(valor);
    while (result.size() < tamanho) result = QStringLiteral("0") + result;
    return result;
}

QString formataData(const QString &data) {
    return qxs::rtl::formatDateTime(QStringLiteral("yyyy-mm-dd"), qxs::rtl::strToDate(data));
}

void BM_StrZero_Pascal(benchmark::State &state) {
    Program &p = functions();
    // The length is passed as text although the script declares an integer, so any conversion is
    // left to the timed call.
    const std::vector<Value> args{Value(QStringLiteral(" 42 ")), Value(QStringLiteral("10"))};
    for (auto _ : state) benchmark::DoNotOptimize(p.call(QStringLiteral("StrZero"), args).toString());
    state.SetItemsProcessed(state.iterations());
}

void BM_StrZero_Native(benchmark::State &state) {
    const QString valor = QStringLiteral(" 42 "), tamanho = QStringLiteral("10");
    // strToInt stays inside the loop so that the native side also pays for turning the text "10"
    // into a number on every iteration.
    for (auto _ : state) benchmark::DoNotOptimize(strZero(valor, qxs::rtl::strToInt(tamanho)));
    state.SetItemsProcessed(state.iterations());
}

void BM_FormataData_Pascal(benchmark::State &state) {
    Program &p = functions();
    const std::vector<Value> args{Value(QStringLiteral("05/01/2024"))};
    // The timing covers looking up the function by name and turning the result into a string,
    // besides running the script.
    for (auto _ : state) benchmark::DoNotOptimize(p.call(QStringLiteral("FormataData"), args).toString());
    state.SetItemsProcessed(state.iterations());
}

void BM_FormataData_Native(benchmark::State &state) {
    const QString data = QStringLiteral("05/01/2024");
    for (auto _ : state) benchmark::DoNotOptimize(formataData(data));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_StrZero_Pascal);
BENCHMARK(BM_StrZero_Native);
BENCHMARK(BM_FormataData_Pascal);
BENCHMARK(BM_FormataData_Native);
