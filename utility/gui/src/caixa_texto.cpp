/*
 * Fills Qt's input dialog from a PedidoTexto and runs it modally; an empty text confirmed with OK
 * is still a value, and only a cancelled box gives nullopt.
 */
#include "utility/gui/caixa_texto.h"

namespace qxs::utility::gui {

CaixaTexto::CaixaTexto(const PedidoTexto &pedido, QWidget *parent) : QInputDialog(parent) {
    setObjectName(QStringLiteral("CaixaTexto"));
    setInputMode(QInputDialog::TextInput);
    setWindowTitle(pedido.titulo);
    setLabelText(pedido.prompt);
    setTextValue(pedido.padrao);
    setCancelButtonText(QStringLiteral("Cancelar"));
}

std::optional<QString> CaixaTexto::executa() {
    if (exec() != QDialog::Accepted) return std::nullopt;
    return textValue();
}

}  // namespace qxs::utility::gui
