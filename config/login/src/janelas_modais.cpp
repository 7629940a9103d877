/*
 * Passes requests for modal windows to one process-wide presenter, so callers need not know who
 * draws them. defineApresentadorModal installs it, ApresentadorModalTemporario replaces it for its
 * own lifetime, and one mutex guards every access.
 */
#include "config/janelas_modais.h"

#include <mutex>
#include <utility>

namespace qxs::config {

namespace {

std::mutex &trava() {
    static std::mutex mutex;
    return mutex;
}

ApresentadorModal &atual() {
    static ApresentadorModal apresentador;
    return apresentador;
}

ApresentadorModal troca(ApresentadorModal novo) {
    std::lock_guard<std::mutex> guarda(trava());
    return std::exchange(atual(), std::move(novo));
}

std::optional<QString> arquivo(const QString &formulario, const QString &titulo, const QString &filtro,
                               const QString &inicial) {
    // The filter and the initial path travel by position, 0 and 1; the presenter must read them in
    // that order.
    const RespostaModal resposta = mostraModal({formulario, titulo, {filtro, inicial}, {}, {}});
    if (!resposta.aceita || resposta.texto.isEmpty()) return std::nullopt;
    return resposta.texto;
}

}  // namespace

// Copies the presenter under the lock but calls it after the release: a window may open another
// one, and the mutex is not recursive. Without a presenter the answer is a default RespostaModal.
RespostaModal mostraModal(JanelaModal janela) {
    ApresentadorModal apresentador;
    {
        std::lock_guard<std::mutex> guarda(trava());
        apresentador = atual();
    }
    return apresentador ? apresentador(janela) : RespostaModal{};
}

std::optional<QString> escolheArquivo(const QString &titulo, const QString &filtro, const QString &inicial) {
    return arquivo(kJanelaAbreArquivo, titulo, filtro, inicial);
}

std::optional<QString> escolheArquivoGravar(const QString &titulo, const QString &filtro, const QString &inicial) {
    return arquivo(kJanelaSalvaArquivo, titulo, filtro, inicial);
}

void defineApresentadorModal(ApresentadorModal apresentador) {
    troca(std::move(apresentador));
}

ApresentadorModalTemporario::ApresentadorModalTemporario(ApresentadorModal apresentador)
    : anterior_(troca(std::move(apresentador))) {}

// Nested replacements must end in reverse order, or the wrong presenter stays installed.
ApresentadorModalTemporario::~ApresentadorModalTemporario() {
    troca(std::move(anterior_));
}

}  // namespace qxs::config
