/*
 * Keeps call log rows in a file, one JSON object per line, until a function given by the caller
 * has stored them. guarda appends one row; esvazia hands over the rows it can read and then
 * empties the file. Both hold an exclusive lock from opening to return, so a row that another
 * guarda adds cannot fall between the reading and the truncation. linhaDaFila and linhaLogDaFila
 * are the two directions of one format and must change together.
 */
#include "collector/call_row_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>

#include "files/posix_file.h"

namespace qxs::collector {

namespace {

// The file opened (created with mode 0600 when missing) and locked for one operation; closed, and so
// unlocked, with the object.
class ArquivoTravado {
public:
    ArquivoTravado(const QString &arquivo, int modo)
        : fd_(::open(QFile::encodeName(arquivo).constData(), modo | O_CREAT | O_CLOEXEC, 0600)) {
        // A file that opened but could not be locked counts as not open, so aberto() is the one
        // check a caller needs.
        travado_ = fd_.valid() && files::lockExclusive(fd_.get());
        // The mode given to open acts only on a file it creates; this sets the same mode on one
        // that already exists.
        if (travado_) ::fchmod(fd_.get(), 0600);
    }

    int fd() const { return fd_.get(); }
    bool aberto() const { return travado_; }

private:
    files::FileDescriptor fd_;
    bool travado_ = false;
};

// Reads errno, so it must be called before another system call can overwrite it.
QString erroDoSistema(const QString &arquivo) {
    return arquivo + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString linhaDaFila(const LinhaLogChamada &l) {
    // The ticks and the command id go out as strings: a JSON number is read back as a double,
    // which loses integers beyond 2^53.
    const QJsonObject o{
        {QStringLiteral("DATA"), l.dataHora.date.toString(Qt::ISODate)},
        {QStringLiteral("HORA"), QString::number(l.dataHora.time.ticks)},
        {QStringLiteral("ID_SERVICO"), l.idServico},
        {QStringLiteral("ID_REGISTRO"), l.idRegistro},
        {QStringLiteral("XML_ENVIADO"), l.xmlEnviado},
        {QStringLiteral("XML_RECEBIDO"), l.xmlRecebido},
        {QStringLiteral("NUMERO_DN"), l.numeroDn},
        {QStringLiteral("ID_COMANDO"), QString::number(l.idComando)},
        {QStringLiteral("ID_DMS"), l.idDms},
        {QStringLiteral("CONVERSATION_ID"), l.conversationId},
        {QStringLiteral("INCERTA"), l.incerta},
    };
    // The compact form writes line breaks inside the values as \n: one row, one line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<LinhaLogChamada> linhaLogDaFila(const QString &texto) {
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject()) return std::nullopt;
    const QJsonObject o = documento.object();
    // A missing key or a value that is no string gives an empty string. DATA, HORA and ID_COMANDO
    // then fail the check below and the row is refused; the other fields just stay empty.
    const auto texto_ = [&o](const char *nome) { return o.value(QLatin1String(nome)).toString(); };
    LinhaLogChamada l;
    l.dataHora.date = QDate::fromString(texto_("DATA"), Qt::ISODate);
    bool horaOk = false, idOk = false;
    l.dataHora.time.ticks = texto_("HORA").toLongLong(&horaOk);
    l.idComando = texto_("ID_COMANDO").toLongLong(&idOk);
    if (!l.dataHora.date.isValid() || !horaOk || !idOk) return std::nullopt;
    l.idServico = texto_("ID_SERVICO");
    l.idRegistro = texto_("ID_REGISTRO");
    l.xmlEnviado = texto_("XML_ENVIADO");
    l.xmlRecebido = texto_("XML_RECEBIDO");
    l.numeroDn = texto_("NUMERO_DN");
    l.idDms = texto_("ID_DMS");
    l.conversationId = texto_("CONVERSATION_ID");
    l.incerta = o.value(QLatin1String("INCERTA")).toBool();
    return l;
}

bool FilaLogChamada::vazia() const {
    struct stat s;
    // A file that does not exist yet counts as empty. No lock is taken, so another process may
    // change the answer right after.
    return ::stat(QFile::encodeName(arquivo_).constData(), &s) != 0 || s.st_size == 0;
}

bool FilaLogChamada::guarda(const LinhaLogChamada &linha, QString *erro) {
    ArquivoTravado arquivo(arquivo_, O_WRONLY | O_APPEND);
    // The chain stops at the first step that fails, and true means the row has passed fsync.
    const bool escrito = arquivo.aberto() &&
                         files::writeAll(arquivo.fd(), linhaDaFila(linha).toUtf8() + '\n') &&
                         ::fsync(arquivo.fd()) == 0;
    if (!escrito && erro) *erro = erroDoSistema(arquivo_);
    return escrito;
}

void FilaLogChamada::esvazia(const std::function<void(const std::vector<LinhaLogChamada> &)> &grava) {
    ArquivoTravado arquivo(arquivo_, O_RDWR);
    if (!arquivo.aberto()) throw std::runtime_error(erroDoSistema(arquivo_).toStdString());
    QFile leitura;
    // DontCloseHandle leaves the descriptor to ArquivoTravado: it is still needed for the
    // truncation, and closing it would give up the lock.
    if (!leitura.open(arquivo.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw std::runtime_error(erroDoSistema(arquivo_).toStdString());
    std::vector<LinhaLogChamada> linhas;
    while (!leitura.atEnd()) {
        const QString texto = QString::fromUtf8(leitura.readLine()).trimmed();
        if (texto.isEmpty()) continue;
        if (std::optional<LinhaLogChamada> linha = linhaLogDaFila(texto)) linhas.push_back(std::move(*linha));
    }
    leitura.close();
    // When grava throws, the truncation is not reached and the rows stay for the next call. When
    // the truncation itself fails, the same rows are handed over again later.
    if (!linhas.empty()) grava(linhas);
    // Emptied only once the rows are committed.
    if (::ftruncate(arquivo.fd(), 0) != 0 || ::fsync(arquivo.fd()) != 0)
        throw std::runtime_error(erroDoSistema(arquivo_).toStdString());
}

}  // namespace qxs::collector
