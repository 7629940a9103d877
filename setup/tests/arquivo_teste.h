#pragma once

// What the installers' tests read back of the files a run left: the bytes ("<ausente>" for a file that is
// not there) and the permission bits.

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qxs::setup::testing {

inline QByteArray conteudo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

inline mode_t modo(const QString &caminho) {
    struct stat st {};
    ::stat(QFile::encodeName(caminho).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace qxs::setup::testing
