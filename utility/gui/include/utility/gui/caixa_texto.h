#pragma once

#include <QInputDialog>
#include <optional>

#include "utility/dialogs.h"

namespace qxs::utility::gui {

// The input box of a text request: the caption, the prompt, the text offered (selected), OK and "Cancelar".
class CaixaTexto : public QInputDialog {
    Q_OBJECT

public:
    explicit CaixaTexto(const PedidoTexto &pedido, QWidget *parent = nullptr);

    // Shows the box modally: the text when it closed with OK, nullopt when it was cancelled.
    std::optional<QString> executa();
};

}  // namespace qxs::utility::gui
