#include "config/senha_linha_comando.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

namespace qxs::config {

namespace {

// The first line of the stream without its line end (CR LF or LF).
QString primeiraLinha(std::FILE *fluxo) {
    QByteArray linha;
    for (int c = std::fgetc(fluxo); c != EOF && c != '\n'; c = std::fgetc(fluxo)) linha.append(static_cast<char>(c));
    if (linha.endsWith('\r')) linha.chop(1);
    return QString::fromUtf8(linha);
}

std::variant<QString, SenhaRecusada> deArquivo(const QString &caminho) {
    const QByteArray nome = caminho.toLocal8Bit();
    // Opened first and checked on the open file, so the file checked is the file read.
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return SenhaRecusada{kSenhaLinhaComandoRecusada};
    struct stat info {};
    const bool protegido = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (!protegido) {
        ::close(fd);
        return SenhaRecusada{kSenhaLinhaComandoRecusada};
    }
    std::FILE *fluxo = ::fdopen(fd, "r");
    if (fluxo == nullptr) {
        ::close(fd);
        return SenhaRecusada{kSenhaLinhaComandoRecusada};
    }
    QString senha = primeiraLinha(fluxo);
    std::fclose(fluxo);
    return senha;
}

}  // namespace

std::variant<QString, SenhaRecusada> senhaDaLinhaDeComando(const QString &argumento, std::FILE *entrada) {
    if (argumento == QStringLiteral("-")) return primeiraLinha(entrada);
    if (argumento.size() > 1 && argumento.startsWith(u'@')) return deArquivo(argumento.mid(1));
    return SenhaRecusada{kSenhaLinhaComandoRecusada};
}

}  // namespace qxs::config
