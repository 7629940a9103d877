/*
 * Maps menu codes to the forms they open, each entry carrying either a child factory or a dialog
 * function.
 */
#include "config/tabela_menu.h"

namespace qxs::config {

void TabelaMenu::filho(qint32 codigo, const QString &formulario, FabricaFilho cria) {
    entradas_.insert(codigo, {EntradaMenu::Tipo::Filho, formulario, std::move(cria), {}});
}

void TabelaMenu::modal(qint32 codigo, const QString &formulario, AbreDialogo abre) {
    entradas_.insert(codigo, {EntradaMenu::Tipo::Modal, formulario, {}, std::move(abre)});
}

// Null for an unregistered code; otherwise the pointer refers into the table itself.
const EntradaMenu *TabelaMenu::entrada(qint32 codigo) const {
    const auto it = entradas_.constFind(codigo);
    return it == entradas_.cend() ? nullptr : &it.value();
}

}  // namespace qxs::config
