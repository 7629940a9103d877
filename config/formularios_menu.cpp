// The forms of the program, one line each: a child form of the menu with tabela.filho(code, class, factory),
// a modal dialog of the menu with tabela.modal(code, class, opener), and the Qt form of a window that a logic
// class opens (config::mostraModal) with registraJanelaQt(class, presenter). Part of the program Ajustor
// only, so that the forms' libraries may link qxs_ajustor.
#include "config/janelas_qt.h"
#include "config/tabela_menu.h"

namespace qxs::config {

void registraFormularios(TabelaMenu &tabela) {
    (void)tabela;
}

}  // namespace qxs::config
