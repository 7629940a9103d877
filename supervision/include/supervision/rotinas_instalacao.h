#pragma once

#include <QString>

// Routines that the watchdog shares with the install programs.
namespace qxs::supervision {

// Starts the program with the parameters (split as a Windows command line, never through a shell) and, with
// `espera`, waits for it while the event loop runs. "sc.exe", "net.exe", "taskkill.exe", "iisreset.exe" and
// "regsvr32.exe" run that verb of qxs-svc; other programs run by their path. False only when the program could
// not be started; the exit status of a waited program goes to *codigoSaida.
bool ExecutaEAguarda(const QString &programa, const QString &parametros, bool espera, int *codigoSaida = nullptr);

// The Windows version's name; here always "Sistema operacional desconhecido.".
QString VersaoWindows();

// The whole text of the file, trimmed; empty when it does not exist or cannot be read.
QString LeArquivoTexto(const QString &caminho);

}  // namespace qxs::supervision
