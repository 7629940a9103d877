#pragma once

#include <QString>
#include <QUrl>

#include "colektrix/http_server.h"

// What the window TForm2 does, without widgets: the server on all interfaces at the port typed in EditPort.
// Errors are shown through the message dialogs (utility::mostraDialogo); the server stays inactive.
namespace qxs::colektrix {

inline const QString kTodasInterfaces = QStringLiteral("0.0.0.0");

class Form2Logica {
public:
    explicit Form2Logica(collector::ModuleProfile profile, QString endereco = kTodasInterfaces);

    // IniciaServidor: when the server is inactive, the port text as a whole number (the runtime's reader:
    // "'abc' não é um valor inteiro válido") and the server started on it. True when it is active after.
    bool IniciaServidor(const QString &porta);
    void ButtonStartClick(const QString &porta) { IniciaServidor(porta); }
    void ButtonStopClick() { servidor_.para(); }
    // IniciaServidor, then the address to open in the browser ("http://localhost:" + port); empty when the
    // server could not start.
    QUrl ButtonOpenBrowserClick(const QString &porta);

    bool ativo() const { return servidor_.ativo(); }
    // The idle handler's rules.
    bool startHabilitado() const { return !ativo(); }
    bool stopHabilitado() const { return ativo(); }
    bool portaHabilitada() const { return !ativo(); }

private:
    QString endereco_;
    ServidorHttp servidor_;
};

}  // namespace qxs::colektrix
