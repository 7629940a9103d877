/*
 * Stands in for the dialogs of the process during a test. The constructor installs three handlers
 * that lead messages, text requests and modal windows to the matching responde overload. Each
 * overload records the question and then asks proximo for the front step of one shared queue, so
 * the scripted order holds across the three kinds. A step that matches leaves the queue; a
 * mismatch fails the test and leaves it in place.
 */
#include "config/testing/respostas_roteirizadas.h"

#include <gtest/gtest.h>

namespace qxs::config::testing {

// One scripted answer. The kind decides which field is used: botao for a message, resposta for a
// text request, acao for a window.
struct RespostasRoteirizadas::Passo {
    Visto::Tipo tipo;
    QString texto;
    bool prefixo = false;
    utility::Botao botao = utility::BotaoOk;
    std::optional<QString> resposta;
    std::function<RespostaModal(JanelaModal &)> acao;
};

namespace {

const char *nomeTipo(Visto::Tipo tipo) {
    switch (tipo) {
        case Visto::Tipo::Mensagem:
            return "message";
        case Visto::Tipo::Texto:
            return "text request";
        case Visto::Tipo::Janela:
            return "window";
    }
    return "";
}

}  // namespace

// The handlers capture this, so the object must stay at one address, which the deleted copy
// operations ensure. They are members declared after the two lists and are therefore destroyed
// before them.
RespostasRoteirizadas::RespostasRoteirizadas()
    : mensagens_([this](const utility::Dialogo &d) { return responde(d); }),
      textos_([this](const utility::PedidoTexto &p) { return responde(p); }),
      janelas_([this](JanelaModal &j) { return responde(j); }) {}

RespostasRoteirizadas::~RespostasRoteirizadas() {
    for (const auto &passo : passos_)
        ADD_FAILURE() << "scripted " << nomeTipo(passo->tipo) << " never asked: " << passo->texto.toStdString();
}

RespostasRoteirizadas &RespostasRoteirizadas::mensagem(const QString &texto, utility::Botao botao) {
    passos_.append(std::make_shared<Passo>(Passo{Visto::Tipo::Mensagem, texto, false, botao, {}, {}}));
    return *this;
}

RespostasRoteirizadas &RespostasRoteirizadas::mensagemComecando(const QString &inicio, utility::Botao botao) {
    passos_.append(std::make_shared<Passo>(Passo{Visto::Tipo::Mensagem, inicio, true, botao, {}, {}}));
    return *this;
}

RespostasRoteirizadas &RespostasRoteirizadas::texto(const QString &prompt, std::optional<QString> resposta) {
    passos_.append(std::make_shared<Passo>(Passo{Visto::Tipo::Texto, prompt, false, {}, std::move(resposta), {}}));
    return *this;
}

RespostasRoteirizadas &RespostasRoteirizadas::janela(const QString &formulario,
                                                     std::function<RespostaModal(JanelaModal &)> acao) {
    passos_.append(std::make_shared<Passo>(Passo{Visto::Tipo::Janela, formulario, false, {}, {}, std::move(acao)}));
    return *this;
}

RespostasRoteirizadas &RespostasRoteirizadas::janela(const QString &formulario, RespostaModal resposta) {
    // A fixed answer becomes an action that ignores the window, so responde has a single path for
    // windows.
    return janela(formulario, [resposta](JanelaModal &) { return resposta; });
}

QStringList RespostasRoteirizadas::textos() const {
    QStringList saida;
    for (const Visto &v : vistos_) saida.append(v.texto);
    return saida;
}

int RespostasRoteirizadas::pendentes() const {
    return static_cast<int>(passos_.size());
}

// With prefixo set, the step "Erro ao gravar" matches any message that begins so; otherwise the
// texts must be equal. Only the front step is compared, so a later match is not searched for.
std::shared_ptr<RespostasRoteirizadas::Passo> RespostasRoteirizadas::proximo(Visto::Tipo tipo, const QString &texto) {
    if (!passos_.isEmpty()) {
        const Passo &seguinte = *passos_.front();
        if (seguinte.tipo == tipo && (seguinte.prefixo ? texto.startsWith(seguinte.texto) : texto == seguinte.texto))
            return passos_.takeFirst();
    }
    ADD_FAILURE() << "unexpected " << nomeTipo(tipo) << ": " << texto.toStdString() << "; next scripted: "
                  << (passos_.isEmpty() ? std::string("nothing")
                                        : std::string(nomeTipo(passos_.front()->tipo)) + " " +
                                              passos_.front()->texto.toStdString());
    return nullptr;
}

utility::Botao RespostasRoteirizadas::responde(const utility::Dialogo &dialogo) {
    // Recording comes before matching, so an unexpected question also appears in vistos().
    vistos_.append({Visto::Tipo::Mensagem, dialogo.texto, dialogo.titulo, {}, dialogo.tipo});
    const auto passo = proximo(Visto::Tipo::Mensagem, dialogo.texto);
    // An unscripted dialog with contagem set is answered with Cancel instead of its default
    // button.
    if (!passo) return dialogo.contagem ? utility::BotaoCancelar : dialogo.padrao;
    return passo->botao;
}

std::optional<QString> RespostasRoteirizadas::responde(const utility::PedidoTexto &pedido) {
    vistos_.append({Visto::Tipo::Texto, pedido.prompt, pedido.titulo, {pedido.padrao}, {}});
    const auto passo = proximo(Visto::Tipo::Texto, pedido.prompt);
    if (!passo) return pedido.padrao;
    return passo->resposta;
}

RespostaModal RespostasRoteirizadas::responde(JanelaModal &janela) {
    vistos_.append({Visto::Tipo::Janela, janela.formulario, janela.titulo, janela.textos, {}});
    const auto passo = proximo(Visto::Tipo::Janela, janela.formulario);
    if (!passo) return {};
    // The step has already left the queue, so a dialog opened by the action is matched against the
    // next one.
    return passo->acao(janela);
}

}  // namespace qxs::config::testing
