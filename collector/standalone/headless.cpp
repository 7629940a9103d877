/*
 * Runs the server without a window: reads the options, starts listening, then waits for SIGTERM or
 * SIGINT and stops in order. The signals must be blocked before a thread is started, since threads
 * inherit the mask; otherwise a signal could end the process instead of waiting for sigwait.
 */
#include "colektrix/headless.h"

#include <signal.h>

#include <cstdio>
#include <cstring>

#include "colektrix/form2_logic.h"
#include "colektrix/http_server.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace qxs::colektrix {

namespace {

sigset_t sinaisDeTermino() {
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    return sinais;
}

// Returns the exit code, so that a caller can report and leave in one statement.
int falha(const QString &texto) {
    std::fprintf(stderr, "Colektrix: %s\n", qPrintable(texto));
    return 1;
}

}  // namespace

// Reads the raw arguments because the answer decides which application object is created.
bool pedeSemJanela(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return true;
    return false;
}

void bloqueiaSinaisDeTermino() {
    const sigset_t sinais = sinaisDeTermino();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
}

int executaSemJanela(const QStringList &argumentos, const collector::ModuleProfile &profile) {
    QString porta = QStringLiteral("8080");
    QString endereco = kTodasInterfaces;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        if (a == kSemJanela) continue;
        // An option in last place has no value and falls through to the error below. When an
        // option is repeated, the last value counts.
        if ((a == QLatin1String("--port") || a == QLatin1String("--address")) && i + 1 < argumentos.size()) {
            (a == QLatin1String("--port") ? porta : endereco) = argumentos.at(++i);
            continue;
        }
        return falha(QStringLiteral("argumento desconhecido: %1 (uso: Colektrix --headless [--port N] "
                                    "[--address A])")
                         .arg(a));
    }
    int numero = 0;
    try {
        numero = rtl::strToInt(porta);
    } catch (const rtl::EConvertError &erro) {
        return falha(QString::fromUtf8(erro.what()));
    }
    ServidorHttp servidor(profile);
    if (const std::optional<QString> erro = servidor.inicia(endereco, numero)) return falha(*erro);
    std::fprintf(stdout, "Colektrix: atendendo em %s:%d\n", qPrintable(endereco), numero);
    // Output to a pipe or file is buffered, and the process now waits, so the line would otherwise
    // not appear until the end.
    std::fflush(stdout);
    const sigset_t sinais = sinaisDeTermino();
    int sinal = 0;
    // A non-zero result means that no signal was taken, so it waits again.
    while (sigwait(&sinais, &sinal) != 0) {
    }
    servidor.para();
    return 0;
}

}  // namespace qxs::colektrix
