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
// The program's own command line (argv[1] on, in the local encoding).
LinhaComando LeLinhaComando(int argc, char **argv);

// Nobody watches an unattended run: neither it nor the programs it starts wait for a window (the display
// variables are removed from the environment).
void DeixaSemTela();

}  // namespace qxs::setup
