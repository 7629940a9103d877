/*
 * Turns a type and a text into a dialog description and shows it through the shared dialog
 * function.
 */
#include "config/mensagens.h"

namespace qxs::config {

void mostraMensagem(utility::TipoDialogo tipo, const QString &texto) {
    utility::Dialogo dialogo;
    dialogo.tipo = tipo;
    dialogo.texto = texto;
    utility::mostraDialogo(dialogo);
}

bool confirmaSimNao(const QString &texto) {
    utility::Dialogo dialogo;
    dialogo.tipo = utility::TipoDialogo::Confirmacao;
    dialogo.texto = texto;
    dialogo.botoes = utility::BotaoSim | utility::BotaoNao;
    dialogo.padrao = utility::BotaoNao;
    // Any answer other than Yes, whatever closed the dialog, counts as a refusal.
    return utility::mostraDialogo(dialogo) == utility::BotaoSim;
}

}  // namespace qxs::config
