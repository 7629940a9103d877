#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "utility/dialogs.h"

// The library's message dialogs: the numbers that cross its interface (kind, button set, default button,
// modal result; fixed in ferrix01.h), the Portuguese captions, the countdown, and the three routines.
namespace qxs::utility {

// Kind byte: 0 warning, 1 error, 2 information, 3 confirmation, 4 and above custom.
TipoDialogo tipoDoByte(std::uint8_t tipo);

// A default-button byte (a button bit's ordinal, 0 to 11) as the button; any other value: BotaoNenhum.
Botao botaoDoOrdinal(std::uint8_t ordinal);

// The modal result of the button that closed a dialog: 1 OK, 2 cancel, 3 abort, 4 retry, 5 ignore, 6 yes,
// 7 no, 8 close, 12 all, 13 no to all, 14 yes to all; 0 for none (and help, which closes nothing).
std::int32_t resultadoModal(Botao botao);

// The default the platform chooses for a button set: OK when present, else yes, else retry, else none.
Botao padraoDaPlataforma(std::uint16_t botoes);

// The button that Escape presses: cancel when present, else no, else OK, else none.
Botao botaoDeEscape(std::uint16_t botoes);

// The Portuguese caption of a button ("&Sim", "&Não", "&Cancelar", "&Abortar", "&Repetir", "&Ignorar",
// "&Todos", "A&juda"); empty for OK, no to all, yes to all and close, which keep the toolkit's captions.
QString legendaBotao(Botao botao);

// The text of a countdown dialog: the message, a line feed, a carriage return, "Fecha em ", the seconds left
// and " segundos".
QString textoContagem(const QString &mensagem, int restantes);

// The countdown of one dialog: the seconds given, and the ticks passed.
class Contagem {
public:
    explicit Contagem(int segundos) : segundos_(segundos) {}
    int restantes() const { return segundos_ - passados_; }
    // One tick; true when the count is reached (the dialog then closes with the cancel answer).
    bool avanca() {
        ++passados_;
        return passados_ >= segundos_;
    }

private:
    int segundos_;
    int passados_ = 0;
};

// The plain dialog with the given default button (a byte as in botaoDoOrdinal); returns the modal result.
// The help context is not used.
std::int32_t messageDlgVesk(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes, std::int32_t ajuda,
                            std::uint8_t padrao);
// The plain dialog with the default the platform chooses (padraoDaPlataforma).
std::int32_t messageDlgVeskHelp(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes,
                                std::int32_t ajuda);
// The dialog with a countdown of `segundos` ticks of `intervalo` when `contagem` is on: it closes by itself
// with the cancel code (2), whether or not it has a cancel button; a button pressed before answers its code.
// With the countdown off it is the plain dialog.
std::int32_t messageDlgTimmer(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes, std::int32_t segundos,
                              bool contagem, std::uint8_t padrao,
                              std::chrono::milliseconds intervalo = std::chrono::milliseconds(1000));

}  // namespace qxs::utility
