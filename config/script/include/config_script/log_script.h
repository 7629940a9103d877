#pragma once

// The log of an export or import ("LogExportacao.txt", "LogImportacao.txt"), created anew in the script's
// folder: lines in code page 1252 ended by CR LF, each written at once, so a run that stops halfway leaves
// the lines before.

#include <QFile>
#include <QString>

namespace qxs::config {

class LogScript {
public:
    // The log `nome` in the folder of `arquivoScript`; a log that cannot be created is left out.
    LogScript(const QString &arquivoScript, const QString &nome);
    void escreve(const QString &linha);
    // "<título>" + the current date (short format) and time (long format) of the runtime's settings.
    void escreveInicio(const QString &titulo);

private:
    QFile arquivo_;
};

// The folder of a file's path (the current folder for a bare name).
QString PastaDoArquivo(const QString &arquivo);

}  // namespace qxs::config
