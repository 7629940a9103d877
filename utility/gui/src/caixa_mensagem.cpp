/*
 * Builds a message box from a Dialogo, shows it modally and turns the way it closed into one
 * Botao. The constructor sets up buttons, escape and countdown, and executa then starts the timer
 * and runs the box. A click is noted in ultimoClicado_, while the countdown and the frame pass
 * through done() with no click noted, which reads as cancel. resposta_ must be reset before each
 * showing, because executa works out the answer from the click only when done() has not set it.
 */
#include "utility/gui/caixa_mensagem.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace qxs::utility::gui {
namespace {

// The switch has no default, so a compiler can warn when a new kind is added. The custom kind
// leaves the switch and gets no icon.
QMessageBox::Icon iconeDo(TipoDialogo tipo) {
    switch (tipo) {
        case TipoDialogo::Aviso:
            return QMessageBox::Warning;
        case TipoDialogo::Erro:
            return QMessageBox::Critical;
        case TipoDialogo::Informacao:
            return QMessageBox::Information;
        case TipoDialogo::Confirmacao:
            return QMessageBox::Question;
        case TipoDialogo::Personalizado:
            break;
    }
    return QMessageBox::NoIcon;
}

// The toolkit's button for each of ours, in the order of the bits; "all" has none and is made by hand.
QMessageBox::StandardButton botaoPadraoDo(Botao botao) {
    switch (botao) {
        case BotaoSim:
            return QMessageBox::Yes;
        case BotaoNao:
            return QMessageBox::No;
        case BotaoOk:
            return QMessageBox::Ok;
        case BotaoCancelar:
            return QMessageBox::Cancel;
        case BotaoAbortar:
            return QMessageBox::Abort;
        case BotaoRepetir:
            return QMessageBox::Retry;
        case BotaoIgnorar:
            return QMessageBox::Ignore;
        case BotaoNaoParaTodos:
            return QMessageBox::NoToAll;
        case BotaoSimParaTodos:
            return QMessageBox::YesToAll;
        case BotaoAjuda:
            return QMessageBox::Help;
        case BotaoFechar:
            return QMessageBox::Close;
        case BotaoNenhum:
        case BotaoTodos:
            break;
    }
    return QMessageBox::NoButton;
}

}  // namespace

CaixaMensagem::CaixaMensagem(const Dialogo &dialogo, QWidget *parent) : QMessageBox(parent), mensagem_(dialogo.texto) {
    QString titulo = dialogo.titulo.isEmpty() ? tituloPadrao(dialogo.tipo) : dialogo.titulo;
    // Reached with an empty title only when the dialog brought none and its kind has no standard
    // one.
    if (titulo.isEmpty()) titulo = QGuiApplication::applicationDisplayName();
    setWindowTitle(titulo);
    setIcon(iconeDo(dialogo.tipo));
    // Without this, Qt guesses the format, and a message that contains something like <b> could be
    // shown as markup.
    setTextFormat(Qt::PlainText);
    // A dialog that asks for no button gets OK, so the box has something to close it with.
    adicionaBotoes(dialogo.botoes == BotaoNenhum ? std::uint16_t{BotaoOk} : dialogo.botoes);
    // botao() gives null when the default is not among the buttons shown; the cast passes the null
    // on and Qt then picks the default.
    if (auto *padrao = qobject_cast<QPushButton *>(botao(dialogo.padrao))) setDefaultButton(padrao);
    // The same replacement by OK as above is needed, or the escape button would be sought in an
    // empty set.
    const Botao escape = botaoDeEscape(dialogo.botoes == BotaoNenhum ? std::uint16_t{BotaoOk} : dialogo.botoes);
    if (QAbstractButton *b = botao(escape)) {
        setEscapeButton(b);
        temEscape_ = true;
    }
    if (dialogo.contagem) {
        contagem_.emplace(dialogo.segundos);
        setText(textoContagem(mensagem_, contagem_->restantes()));
        // Only the interval is set here; the timer starts in executa, so no time is counted before
        // the box is shown.
        relogio_.setInterval(dialogo.intervalo);
        connect(&relogio_, &QTimer::timeout, this, &CaixaMensagem::tique);
    } else {
        setText(mensagem_);
    }
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton *b) { ultimoClicado_ = b; });
}

void CaixaMensagem::adicionaBotoes(std::uint16_t botoes) {
    // Each set bit from 0 to 11 adds one button, lowest first: a value of 5 adds those of bits 0
    // and 2. Higher bits are ignored.
    for (int bit = 0; bit <= 11; ++bit) {
        const auto b = static_cast<Botao>(1u << bit);
        if (!(botoes & b)) continue;
        QAbstractButton *feito = nullptr;
        if (b == BotaoTodos) {
            feito = addButton(legendaBotao(b), QMessageBox::YesRole);
        } else {
            feito = addButton(botaoPadraoDo(b));
            // An empty caption leaves the toolkit's own text on the button.
            if (!legendaBotao(b).isEmpty()) feito->setText(legendaBotao(b));
        }
        botoes_[feito] = b;
    }
}

QAbstractButton *CaixaMensagem::botao(Botao procurado) const {
    for (const auto &[b, qual] : botoes_)
        if (qual == procurado) return b;
    return nullptr;
}

Botao CaixaMensagem::executa() {
    // The timer starts outside the loop, so pressing help does not restart the countdown.
    if (contagem_) relogio_.start();
    do {
        // A button closes the box through the toolkit's own path; the countdown and the frame through done().
        ultimoClicado_ = nullptr;
        // Without this reset, a help answer from the round before would survive a close that
        // bypasses done(), and the loop would not end.
        resposta_ = BotaoNenhum;
        exec();
        if (resposta_ == BotaoNenhum) resposta_ = botaoDe(ultimoClicado_);
    } while (resposta_ == BotaoAjuda);  // there is no help to show: the box stays
    relogio_.stop();
    return resposta_;
}

Botao CaixaMensagem::botaoDe(QAbstractButton *clicado) const {
    // A null pointer is not in the map, so closing without a click also gives cancel.
    const auto achado = botoes_.find(clicado);
    return achado == botoes_.end() ? BotaoCancelar : achado->second;
}

void CaixaMensagem::tique() {
    // contagem_ can be dereferenced because the timer is connected only when a countdown exists.
    // The text is refreshed before the box closes.
    const bool fim = contagem_->avanca();
    setText(textoContagem(mensagem_, contagem_->restantes()));
    if (fim) done(QDialog::Rejected);
}

void CaixaMensagem::done(int resultado) {
    // Closed without a button (countdown, frame): cancel.
    resposta_ = ultimoClicado_ == nullptr ? BotaoCancelar : botaoDe(ultimoClicado_);
    QMessageBox::done(resultado);
}

void CaixaMensagem::keyPressEvent(QKeyEvent *evento) {
    if (evento->key() == Qt::Key_Escape && !temEscape_) {
        evento->accept();  // no cancel, no or OK button: Escape answers nothing
        return;
    }
    QMessageBox::keyPressEvent(evento);
}

void CaixaMensagem::closeEvent(QCloseEvent *evento) {
    // An earlier click must be forgotten before closing, or done() would report that button
    // instead of cancel.
    ultimoClicado_ = nullptr;
    QDialog::closeEvent(evento);  // rejects, also without an escape button: the answer is cancel
}

}  // namespace qxs::utility::gui
