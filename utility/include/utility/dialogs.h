#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// Every message dialog of the library goes through mostraDialogo. A presenter installed by the program (a
// window toolkit, or a test's hook) shows it; without one the message goes to standard error and the default
// button is the answer, so a process without a display (a service, the collector, a test) never aborts or
// blocks. A process that runs unattended sets the switch below, and no dialog then opens a window.
namespace qxs::utility {

enum class TipoDialogo { Aviso, Erro, Informacao, Confirmacao, Personalizado };

// Buttons, as a set of bits.
enum Botao : std::uint16_t {
    BotaoNenhum = 0,
    BotaoSim = 1u << 0,
    BotaoNao = 1u << 1,
    BotaoOk = 1u << 2,
    BotaoCancelar = 1u << 3,
    BotaoAbortar = 1u << 4,
    BotaoRepetir = 1u << 5,
    BotaoIgnorar = 1u << 6,
    BotaoTodos = 1u << 7,
    BotaoNaoParaTodos = 1u << 8,
    BotaoSimParaTodos = 1u << 9,
    BotaoAjuda = 1u << 10,
    BotaoFechar = 1u << 11,
};

struct Dialogo {
    TipoDialogo tipo = TipoDialogo::Informacao;
    QString titulo;  // empty: the type's caption
    QString texto;
    std::uint16_t botoes = BotaoOk;
    Botao padrao = BotaoOk;  // the focused button, and the answer when nobody can be asked; BotaoNenhum: none
    // The countdown: when on, the dialog closes by itself with the cancel answer after `segundos` ticks of
    // `intervalo`, and its text shows the seconds left.
    bool contagem = false;
    int segundos = 0;
    std::chrono::milliseconds intervalo{1000};
};

// The caption of a dialog type when the dialog names none ("Aviso", "Erro", "Informação", "Confirmação").
QString tituloPadrao(TipoDialogo tipo);

using ApresentadorDialogo = std::function<Botao(const Dialogo &)>;

// Shows the dialog through the installed presenter, or without a window (below); returns the button pressed.
Botao mostraDialogo(const Dialogo &dialogo);
// An error dialog with that text and the OK button.
void mostraErro(const QString &texto);

// The no-window form: one line "<caption>: <text>" on standard error; the answer is the default button, or
// the cancel button for a dialog with its countdown on (what it answers when nobody answers).
Botao mostraSemJanela(const Dialogo &dialogo);

// The unattended switch of the whole process: while on, every dialog takes the no-window form, whatever
// presenter is installed.
void defineDesassistido(bool desassistido);
bool desassistido();

// Whether a dialog may open a window now: an application object of the window toolkit (a QApplication,
// asked by class name) exists, the call runs on its thread, and the process is not unattended.
bool podeMostrarJanela();

// Installs the presenter for the whole process; an empty function restores the no-window form. A presenter
// that finds no display calls mostraSemJanela itself.
void defineApresentador(ApresentadorDialogo apresentador);

// Installs a presenter for the life of the object (tests), then puts the previous one back.
class ApresentadorTemporario {
public:
    explicit ApresentadorTemporario(ApresentadorDialogo apresentador);
    ~ApresentadorTemporario();
    ApresentadorTemporario(const ApresentadorTemporario &) = delete;
    ApresentadorTemporario &operator=(const ApresentadorTemporario &) = delete;

private:
    ApresentadorDialogo anterior_;
};

// A text request (an input box): a caption, a prompt and the text offered. It goes through its own presenter,
// installed beside the message dialogs' one; without a presenter, or while the process is unattended, the
// answer is the text offered, without a window.
struct PedidoTexto {
    QString titulo;
    QString prompt;
    QString padrao;
};

// The text the person confirmed, or nullopt when the request was cancelled.
using ApresentadorTexto = std::function<std::optional<QString>(const PedidoTexto &)>;

std::optional<QString> pedeTexto(const PedidoTexto &pedido);

// Installs the text requests' presenter for the whole process; an empty function restores the no-window form.
void defineApresentadorTexto(ApresentadorTexto apresentador);

// Installs a text requests' presenter for the life of the object (tests), then puts the previous one back.
class ApresentadorTextoTemporario {
public:
    explicit ApresentadorTextoTemporario(ApresentadorTexto apresentador);
    ~ApresentadorTextoTemporario();
    ApresentadorTextoTemporario(const ApresentadorTextoTemporario &) = delete;
    ApresentadorTextoTemporario &operator=(const ApresentadorTextoTemporario &) = delete;

private:
    ApresentadorTexto anterior_;
};

}  // namespace qxs::utility
