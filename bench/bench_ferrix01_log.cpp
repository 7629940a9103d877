// DLL_EscreveLog appending one line to a 50 MB log against appending it to an empty log, in the same run: the
// locked append looks only at the file's first and last bytes, so its cost does not grow with the file.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "ferrix01.h"

namespace {

FxTexto texto(const QString &valor) {
    return FxTexto{reinterpret_cast<char16_t *>(const_cast<QChar *>(valor.constData())),
                   static_cast<int32_t>(valor.size())};
}

void escreve(benchmark::State &estado, const QString &arquivo) {
    const QString linha = QStringLiteral("Pedido 123456 enviado ao fabricante com sucesso");
    const FxTexto nome = texto(arquivo), conteudo = texto(linha);
    for (auto _ : estado) {
        FxTexto resultado;
        DLL_EscreveLog(&resultado, &nome, &conteudo);
        FX_LiberaTexto(&resultado);
    }
}

void BM_EscreveLogVazio(benchmark::State &estado) {
    QTemporaryDir pasta;
    escreve(estado, pasta.filePath(QStringLiteral("vazio.log")));
}

void BM_EscreveLog50MB(benchmark::State &estado) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("grande.log"));
    QFile grande(arquivo);
    if (!grande.open(QIODevice::WriteOnly)) {
        estado.SkipWithError("cannot write the log");
        return;
    }
    const QByteArray linha = "[05/01/2024] [10:20:30] : Pedido 123456 enviado ao fabricante com sucesso\r\n";
    QByteArray bloco;
    while (bloco.size() < 1024 * 1024) bloco += linha;
    for (int i = 0; i < 50; ++i) grande.write(bloco);
    grande.close();
    escreve(estado, arquivo);
}

// A fixed number of lines, so that the log that starts empty stays small (about 1.5 MB at the end).
BENCHMARK(BM_EscreveLogVazio)->Iterations(20000);
BENCHMARK(BM_EscreveLog50MB)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
