#pragma once

// What the installation of the sender and the listener asks: the application server's host and port and
// the dealer number, kept under the machine key Software\Qorv\QxS as "Servidor", "Porta" and "Numero_DN".

#include <QString>

namespace qxs::services::config {

inline const QString kNumeroDNPadrao = QStringLiteral("99999");

struct ConfiguracaoServico {
    QString Servidor;
    QString Porta;
    QString Numero_DN;
    // "S": the recovery service watches the service; "N": a failure restarts it with its own script. Read,
    // never written by the installation.
    QString Utiliza_Recover = QStringLiteral("N");

    // The values as stored, each missing one as its default ("127.0.0.1", "233", "99999", "N").
    static ConfiguracaoServico Le();
    // Writes the three values back; throws settings::SettingsError when the key cannot be written.
    void Grava() const;
};

// Whether a person can answer a window here: an X11 or Wayland display is named. An unattended installer
// (no display) never waits for one.
bool TemTela();

}  // namespace qxs::services::config
