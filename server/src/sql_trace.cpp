/*
 * Writes a session's SQL statements to a text file of its own while tracing is on, and reads that
 * file back by session id. registra cleans the statement with linhaRastreada, adds the time and
 * appends the line. One mutex guards the state and the writing, so lines from several threads do
 * not mix.
 */
#include "server/sql_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "rtl/clock.h"
#include "server/users_table.h"

namespace qxs::server {

namespace {

// Appends the bytes to the file (created or emptied first when `recomeca`), mode 0600, never through a
// symbolic link. False when it could not be written.
bool gravaLinha(const QString &arquivo, const QByteArray &bytes, bool recomeca) {
    const QByteArray caminho = QFile::encodeName(arquivo);
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (recomeca ? O_TRUNC : 0);
    const int fd = ::open(caminho.constData(), flags, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only to a file it creates; this call also narrows one that
    // already existed.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype escrito = 0;
    while (ok && escrito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + escrito, std::size_t(bytes.size() - escrito));
        // An interrupted write is repeated, and a partial one goes on from the bytes already
        // written.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) escrito += n;
    }
    // close stands first so that it also runs after a failed write.
    return ::close(fd) == 0 && ok;
}

}  // namespace

RastreioSQL::RastreioSQL(QString pasta, rpc::SessionId sessao) : arquivo_(arquivoMonitor(pasta, sessao)) {}

void RastreioSQL::habilita(bool ativar) {
    std::lock_guard trava(mutex_);
    ativo_ = ativar;
    // The next line recorded empties the file, so each activation starts a new trace.
    recomeca_ = true;
}

bool RastreioSQL::ativo() const {
    std::lock_guard trava(mutex_);
    return ativo_;
}

void RastreioSQL::registra(const QString &sql) {
    try {
        std::lock_guard trava(mutex_);
        if (!ativo_) return;
        const std::optional<QString> linha = linhaRastreada(sql);
        if (!linha) return;
        const QString texto =
            textoDataHora(rtl::now()) + QStringLiteral(" -  ") + *linha + QStringLiteral("\r\n");
        // The flag is cleared only after a successful write; until then each attempt starts the
        // file afresh.
        if (gravaLinha(arquivo_, texto.toUtf8(), recomeca_)) recomeca_ = false;
    } catch (...) {
    }
}

// Shortens runs of spaces by repeated halving: four become two, then one. Statements that begin
// with one of the prefixes give no line; the comparison is case-sensitive and follows the
// trimming.
std::optional<QString> linhaRastreada(const QString &sql) {
    QString linha = sql;
    while (linha.contains(QStringLiteral("  "))) linha.replace(QStringLiteral("  "), QStringLiteral(" "));
    linha = linha.trimmed();
    for (const char *prefixo : {"OCI", "INTER", "OLEDB", "DB2 -"})
        if (linha.startsWith(QLatin1String(prefixo))) return std::nullopt;
    return linha;
}

std::optional<rpc::SessionId> idSessaoMonitor(const QString &pID) {
    if (pID.isEmpty()) return std::nullopt;
    // toLongLong alone would also accept a sign or surrounding spaces, as in "+5". A number too
    // large for 64 bits passes this loop and fails the conversion below.
    for (const QChar c : pID)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const qint64 id = pID.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

QString arquivoMonitor(const QString &pasta, rpc::SessionId id) {
    return QDir(pasta).filePath(QStringLiteral("Monitor%1.txt").arg(id));
}

std::optional<QByteArray> leArquivoMonitor(const QString &pasta, rpc::SessionId id) {
    QFile arquivo(arquivoMonitor(pasta, id));
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
    return arquivo.readAll();
}

}  // namespace qxs::server
