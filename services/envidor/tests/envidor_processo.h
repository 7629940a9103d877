#pragma once

// Envidor as a process in tests: the built program copied into a folder of the test (so that killing it by
// its path reaches nothing else) with qxs-svc beside it, the machine settings of a test, and the service
// installed and driven through qxs-svc. The settings, state and drive roots are the test's.

#include <QString>
#include <QStringList>

#include "client/parametros_conexao.h"

namespace qxs::envidor::testing {

struct Execucao {
    int codigo = -1;  // -1: the program did not end within 60 s (it was killed)
    QString saida;    // standard output and error
};

// Runs a program without the display variables and waits for its end.
Execucao roda(const QString &caminho, const QStringList &argumentos);
// The build's qxs-svc with the arguments.
Execucao executaSvc(const QStringList &argumentos);

// Copies Envidor to `caminho` (qxs-svc linked beside it) and writes the machine settings: the application
// server's pair, the recovery switch on, no pause at the start or after a failure.
bool preparaEnvidor(const QString &caminho, const client::ParRemoto &par);
// Sets the server's port and installs the service ("/install").
Execucao instalaEnvidor(const QString &programa, const QString &porta);
// Stops the service and kills what is left of the program.
void encerraEnvidor(const QString &programa);

}  // namespace qxs::envidor::testing
