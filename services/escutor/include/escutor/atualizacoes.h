#pragma once

// The dealer update's files: the update list "ArquivosDN.dat" of the update folder (read as the installers
// read it, common/package_list.h), the comparison of the files' modification times and the ownership rule for
// the updater that the listener copies and starts.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/package_list.h"

namespace qxs::escutor {

inline const QString kAtualizador = QStringLiteral("Renovo");

// The file's modification time; a missing file has none and counts as older than any.
QDateTime DataArquivo(const QString &caminho);
bool MaisNovo(const QString &origem, const QString &destino);

// Whether a path may be trusted for a program that the listener runs with its own rights: it belongs to
// root or to the account running the listener, and no other account may write it.
bool SoDoServico(const QString &caminho);

}  // namespace qxs::escutor
