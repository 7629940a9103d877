#include "utility/gui/apresentador_qt.h"

#include "utility/gui/caixa_mensagem.h"

namespace qxs::utility::gui {

void instalaApresentadorQt() {
    defineApresentador(apresentadorQt);
}

Botao apresentadorQt(const Dialogo &dialogo) {
    return podeMostrarJanela() ? mostraNaJanela(dialogo) : mostraSemJanela(dialogo);
}

Botao mostraNaJanela(const Dialogo &dialogo) {
    CaixaMensagem caixa(dialogo);
    return caixa.executa();
}

}  // namespace qxs::utility::gui
