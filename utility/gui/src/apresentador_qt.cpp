/*
 * Routes message and text requests to modal boxes when a window may open, and otherwise answers
 * without building a widget: messages go to mostraSemJanela, and text requests get their offered
 * text back. Both functions take effect once registered.
 */
#include "utility/gui/apresentador_qt.h"

#include "utility/gui/caixa_mensagem.h"
#include "utility/gui/caixa_texto.h"

namespace qxs::utility::gui {

void instalaApresentadorQt() {
    defineApresentador(apresentadorQt);
    defineApresentadorTexto(apresentadorTextoQt);
}

Botao apresentadorQt(const Dialogo &dialogo) {
    return podeMostrarJanela() ? mostraNaJanela(dialogo) : mostraSemJanela(dialogo);
}

Botao mostraNaJanela(const Dialogo &dialogo) {
    CaixaMensagem caixa(dialogo);
    return caixa.executa();
}

std::optional<QString> apresentadorTextoQt(const PedidoTexto &pedido) {
    if (!podeMostrarJanela()) return pedido.padrao;
    CaixaTexto caixa(pedido);
    return caixa.executa();
}

}  // namespace qxs::utility::gui
