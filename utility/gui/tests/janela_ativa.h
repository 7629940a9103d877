#pragma once

// Drives the message boxes of a test: a timer of the test waits for each modal box that opens and hands it to
// an action, which inspects it and presses a button.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>

#include "utility/gui/caixa_mensagem.h"

namespace qxs::utility::gui {

// Caixa: CaixaMensagem for the boxes of this program; QMessageBox for those that the companion
// libFerrix01Qt.so shows (its CaixaMensagem is a class of its own).
template <typename Caixa = CaixaMensagem>
class Operador {
public:
    explicit Operador(std::function<void(Caixa &)> acao) : acao_(std::move(acao)) {
        relogio_.setInterval(0);
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            auto *caixa = qobject_cast<Caixa *>(QApplication::activeModalWidget());
            if (caixa == nullptr || !caixa->isVisible() || caixa->property("qxs_operada").toBool()) return;
            caixa->setProperty("qxs_operada", true);
            ++vistas_;
            acao_(*caixa);
        });
        relogio_.start();
    }
    int vistas() const { return vistas_; }

private:
    std::function<void(Caixa &)> acao_;
    QTimer relogio_;
    int vistas_ = 0;
};

}  // namespace qxs::utility::gui
