// The forms that the menu opens, one line each: a child form with tabela.filho(code, class, factory), a modal
// dialog with tabela.modal(code, class, opener).
#include "config/tabela_menu.h"

namespace qxs::config {

void registraFormularios(TabelaMenu &tabela) {
    (void)tabela;
}

}  // namespace qxs::config
