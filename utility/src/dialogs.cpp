/*
 * Routes dialogs and text prompts to replaceable presenter functions and answers for the user when
 * none is installed or the process is marked unattended. One mutex guards both presenters, while
 * the unattended flag is atomic and read without it. The temporary presenter classes install a
 * function on construction and put the previous one back on destruction.
 */
#include "utility/dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace qxs::utility {

namespace {

// Function-local statics are built on first use, so this state is ready even when another file's
// static initialiser calls in.
std::mutex &trava() {
    static std::mutex mutex;
    return mutex;
}

ApresentadorDialogo &apresentadorAtual() {
    static ApresentadorDialogo apresentador;
    return apresentador;
}

std::atomic<bool> &chaveDesassistido() {
    static std::atomic<bool> chave{false};
    return chave;
}

ApresentadorTexto &apresentadorTextoAtual() {
    static ApresentadorTexto apresentador;
    return apresentador;
}

// Exchanges under the lock and returns the old presenter, so storing the new one and learning the
// previous one is a single step for other threads.
ApresentadorTexto trocaApresentadorTexto(ApresentadorTexto novo) {
    std::lock_guard<std::mutex> guarda(trava());
    return std::exchange(apresentadorTextoAtual(), std::move(novo));
}

ApresentadorDialogo trocaApresentador(ApresentadorDialogo novo) {
    std::lock_guard<std::mutex> guarda(trava());
    return std::exchange(apresentadorAtual(), std::move(novo));
}

}  // namespace

QString tituloPadrao(TipoDialogo tipo) {
    switch (tipo) {
        case TipoDialogo::Aviso:
            return QStringLiteral("Aviso");
        case TipoDialogo::Erro:
            return QStringLiteral("Erro");
        case TipoDialogo::Informacao:
            return QStringLiteral("Informação");
        case TipoDialogo::Confirmacao:
            return QStringLiteral("Confirmação");
        case TipoDialogo::Personalizado:
            break;
    }
    return {};
}

Botao mostraSemJanela(const Dialogo &dialogo) {
    // A title given by the caller wins. Personalizado has no standard title, so its text may be
    // printed without a prefix.
    const QString titulo = dialogo.titulo.isEmpty() ? tituloPadrao(dialogo.tipo) : dialogo.titulo;
    const QString linha = titulo.isEmpty() ? dialogo.texto : titulo + QStringLiteral(": ") + dialogo.texto;
    std::fprintf(stderr, "%s\n", linha.toLocal8Bit().constData());
    std::fflush(stderr);
    // With no window there is no countdown to wait for: such a dialog counts as cancelled at once,
    // the others as answered with their default button.
    return dialogo.contagem ? BotaoCancelar : dialogo.padrao;
}

void defineDesassistido(bool desassistido) {
    chaveDesassistido() = desassistido;
}

bool desassistido() {
    return chaveDesassistido();
}

bool podeMostrarJanela() {
    const QCoreApplication *aplicacao = QCoreApplication::instance();
    // The class is tested by name, so a console QCoreApplication is refused without needing the
    // widgets headers here. Qt widgets may be used just from the application's thread, hence the
    // thread comparison.
    return aplicacao != nullptr && aplicacao->inherits("QApplication") &&
           QThread::currentThread() == aplicacao->thread() && !desassistido();
}

Botao mostraDialogo(const Dialogo &dialogo) {
    if (desassistido()) return mostraSemJanela(dialogo);
    ApresentadorDialogo apresentador;
    {
        std::lock_guard<std::mutex> guarda(trava());
        // Copied under the lock but called after its release: the mutex is not recursive, so a
        // presenter that opens another dialog or installs a presenter would otherwise deadlock.
        apresentador = apresentadorAtual();
    }
    return apresentador ? apresentador(dialogo) : mostraSemJanela(dialogo);
}

void mostraErro(const QString &texto) {
    Dialogo d;
    d.tipo = TipoDialogo::Erro;
    d.texto = texto;
    mostraDialogo(d);
}

void defineApresentador(ApresentadorDialogo apresentador) {
    trocaApresentador(std::move(apresentador));
}

ApresentadorTemporario::ApresentadorTemporario(ApresentadorDialogo apresentador)
    : anterior_(trocaApresentador(std::move(apresentador))) {}

ApresentadorTemporario::~ApresentadorTemporario() {
    // Restores whatever was active at construction, so nested objects must be destroyed in reverse
    // order or an outdated presenter comes back.
    trocaApresentador(std::move(anterior_));
}

// Without a presenter, or unattended, the answer is the request's default; an empty optional can
// come just from a presenter.
std::optional<QString> pedeTexto(const PedidoTexto &pedido) {
    if (desassistido()) return pedido.padrao;
    ApresentadorTexto apresentador;
    {
        std::lock_guard<std::mutex> guarda(trava());
        apresentador = apresentadorTextoAtual();
    }
    return apresentador ? apresentador(pedido) : std::optional<QString>(pedido.padrao);
}

void defineApresentadorTexto(ApresentadorTexto apresentador) {
    trocaApresentadorTexto(std::move(apresentador));
}

ApresentadorTextoTemporario::ApresentadorTextoTemporario(ApresentadorTexto apresentador)
    : anterior_(trocaApresentadorTexto(std::move(apresentador))) {}

ApresentadorTextoTemporario::~ApresentadorTextoTemporario() {
    trocaApresentadorTexto(std::move(anterior_));
}

}  // namespace qxs::utility
