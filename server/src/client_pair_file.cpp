/*
 * Stores a user and password as two CR LF text lines, written to a temporary file in the same
 * folder and then renamed over the destination, so a reader finds either the old pair or the whole
 * new one.
 */
#include "server/client_pair_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace qxs::server {

void gravaParCliente(const QString &pasta, const QString &usuario, const QString &senha) {
    if (!QDir().mkpath(pasta))
        throw std::runtime_error("não foi possível criar a pasta " + pasta.toStdString());
    const QString destino = QDir(pasta).filePath(QString::fromLatin1(kArquivoParCliente));
    const QString temporario = destino + QStringLiteral(".tmp");
    const QByteArray conteudo =
        ("[DS_USUARIO]=" + usuario + "\r\n" + "[DS_SENHA]=" + senha + "\r\n").toUtf8();
    // O_EXCL refuses an existing file, so a leftover from an interrupted run has to go first.
    QFile::remove(temporario);
    const int fd =
        ::open(QFile::encodeName(temporario).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) throw std::runtime_error("não foi possível gravar " + temporario.toStdString());
    // The umask can narrow the mode given to open; fchmod sets exactly 0640. A short write counts
    // as failure.
    bool ok = ::fchmod(fd, 0640) == 0 &&
              ::write(fd, conteudo.constData(), size_t(conteudo.size())) == conteudo.size();
    // Flushed before the rename, so the final name does not point at unwritten data.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok ||
        ::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(temporario);
        throw std::runtime_error("não foi possível gravar " + destino.toStdString());
    }
}

}  // namespace qxs::server
