#pragma once

// Scripted answers for tests of the configuration program: while the object lives it answers every message
// dialog (utility::mostraDialogo), text request (utility::pedeTexto) and modal window (config::mostraModal)
// of the process, in the order scripted, and records the text of each. A question that is not the next one
// scripted (another kind, another text or form) fails the test and gets the no-window answer (the default
// button, the offered text, cancelled). At its end, answers left unused fail the test.
//
//     RespostasRoteirizadas respostas;
//     respostas.mensagem("Confirma enviar XML ao Servidor?", utility::BotaoNao)
//         .texto("Complemento do SQL", QString("ID = 1"))
//         .janela(kJanelaXml);
//     ... run the logic ...
//     EXPECT_EQ(respostas.vistos(), QStringList{...});

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "config/janelas_modais.h"
#include "utility/dialogs.h"

namespace qxs::config::testing {

// What was shown, in order.
struct Visto {
    enum class Tipo { Mensagem, Texto, Janela };
    Tipo tipo;
    QString texto;       // the message's text, the request's prompt, the window's form name
    QString titulo;      // the dialog's caption (empty for a message with the type's caption)
    QStringList textos;  // a window's texts; a text request's offered text
    utility::TipoDialogo tipoDialogo = utility::TipoDialogo::Informacao;  // for a message
};

class RespostasRoteirizadas {
public:
    RespostasRoteirizadas();
    ~RespostasRoteirizadas();
    RespostasRoteirizadas(const RespostasRoteirizadas &) = delete;
    RespostasRoteirizadas &operator=(const RespostasRoteirizadas &) = delete;

    // The next question is a message dialog with exactly this text; it is answered with the button.
    RespostasRoteirizadas &mensagem(const QString &texto, utility::Botao botao = utility::BotaoOk);
    // A message dialog whose text starts with this one (texts that end with a server's words).
    RespostasRoteirizadas &mensagemComecando(const QString &inicio, utility::Botao botao = utility::BotaoOk);
    // A text request with this prompt, answered with the text (nullopt: cancelled).
    RespostasRoteirizadas &texto(const QString &prompt, std::optional<QString> resposta);
    // A modal window of this form, answered by the action (which may drive the window's logic object) or
    // with the answer given.
    RespostasRoteirizadas &janela(const QString &formulario, std::function<RespostaModal(JanelaModal &)> acao);
    RespostasRoteirizadas &janela(const QString &formulario, RespostaModal resposta = {true, {}, 0});

    const QList<Visto> &vistos() const { return vistos_; }
    // The texts of what was shown, in order (vistos()[i].texto).
    QStringList textos() const;
    // Answers scripted and not used yet.
    int pendentes() const;

private:
    struct Passo;
    // Takes the next step when it is of that kind and text; otherwise fails the test and takes nothing.
    std::shared_ptr<Passo> proximo(Visto::Tipo tipo, const QString &texto);
    utility::Botao responde(const utility::Dialogo &dialogo);
    std::optional<QString> responde(const utility::PedidoTexto &pedido);
    RespostaModal responde(JanelaModal &janela);

    QList<std::shared_ptr<Passo>> passos_;
    QList<Visto> vistos_;
    utility::ApresentadorTemporario mensagens_;
    utility::ApresentadorTextoTemporario textos_;
    ApresentadorModalTemporario janelas_;
};

}  // namespace qxs::config::testing
