#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/value.h"

// Call rows of QXS_LOG that could not be written because the database connection dropped after the request
// was answered, kept in a file of the module's folder until a later request, on a working connection,
// writes them. The file (mode 0600) holds one row per line, in the order the rows were kept; every write is
// flushed to the disk before the request goes on. Several collector processes share the folder: the file is
// locked (flock) only while a row is added and while the rows are written to the database, and a request
// with nothing kept pays one stat() of the file.
namespace qxs::collector {

// The values of one call row as they go into QXS_LOG; kept in the spool with the machine's time of its insert.
struct LinhaLogChamada {
    db::Timestamp dataHora;
    QString idServico;
    QString idRegistro;
    QString xmlEnviado;
    QString xmlRecebido;
    QString numeroDn;
    qint64 idComando = 0;  // 0: none
    QString idDms;
    QString conversationId;
    // Its connection dropped at the commit: the row may have been written.
    bool incerta = false;

    bool operator==(const LinhaLogChamada &) const = default;
};

// One line of the file for a row, and back (nothing when the line is not such a row).
QString linhaDaFila(const LinhaLogChamada &linha);
std::optional<LinhaLogChamada> linhaLogDaFila(const QString &linha);

class FilaLogChamada {
public:
    explicit FilaLogChamada(QString arquivo) : arquivo_(std::move(arquivo)) {}

    // Nothing is kept (the file is missing or empty): the one check of a request that keeps nothing.
    bool vazia() const;
    // Adds the row at the end of the file. False, with the reason, when it could not be written.
    bool guarda(const LinhaLogChamada &linha, QString *erro = nullptr);
    // Under the file's lock: hands every kept row, in order, to `grava`, which writes them all in one
    // transaction and returns once that has committed; then the file is emptied. When `grava` throws, the
    // file stays as it was and the exception passes on. Lines that are no row are passed over.
    void esvazia(const std::function<void(const std::vector<LinhaLogChamada> &)> &grava);

    const QString &arquivo() const { return arquivo_; }

private:
    QString arquivo_;
};

// The file in the module's folder.
inline const QString kArquivoFilaLogChamada = QStringLiteral("QXS_LOG.pendentes");

}  // namespace qxs::collector
