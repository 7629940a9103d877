#pragma once

#include <QString>
#include <QStringList>

// The installers' command line: each argument is a name, "=" and a value; the name is compared in upper
// case and the value is taken trimmed. "/AUT=S" (the value exactly "S") makes the run unattended; "/DN="
// gives the dealer number.
namespace qxs::setup {

struct LinhaComando {
    bool bPvExecutaAut = false;
    QString sPvNumeroDN;
};

// The arguments without the program's own name.
LinhaComando LeLinhaComando(const QStringList &argumentos);

}  // namespace qxs::setup
