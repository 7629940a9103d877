#pragma once

#include <QWidget>

#include "colektrix/form2_logic.h"

class QLineEdit;
class QPushButton;

// The window of Colektrix, caption "Form2": ButtonStart "Start", ButtonStop "Stop", the label "Port" with
// EditPort ("8080"), ButtonOpenBrowser "Open Browser". The server does not start by itself; the buttons and
// the port follow the server's state.
namespace qxs::colektrix {

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(collector::ModuleProfile profile, QWidget *parent = nullptr);

    Form2Logica &logica() { return logica_; }

private:
    // The idle handler: Start only while the server is inactive, Stop only while it is active, the port
    // only while it is inactive.
    void ApplicationEvents1Idle();

    Form2Logica logica_;
    QPushButton *buttonStart_;
    QPushButton *buttonStop_;
    QLineEdit *editPort_;
    QPushButton *buttonOpenBrowser_;
};

// Shows the message dialogs of the process in Qt message boxes (while a display is there).
void instalaCaixasDeMensagem();

}  // namespace qxs::colektrix
