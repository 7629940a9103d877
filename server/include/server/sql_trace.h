#pragma once

// The SQL trace of a session (`SQLMonitor1`): while it is on, every statement that the session's connection
// runs becomes one line of the session's trace file "Monitor" + id + ".txt" in the program's folder, written
// with mode 0600. A line is the server's date and time (short date, long time), " -  " and the statement with
// every run of blanks reduced to one blank and trimmed; driver call traces ("OCI", "INTER", "OLEDB",
// "DB2 -") are dropped. Each switch, on or off, empties the collected lines: the first line after it starts
// the file anew.

#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>

#include "rpc/session.h"

namespace qxs::server {

class RastreioSQL {
public:
    // `pasta`: the program's folder, where the trace file lives.
    RastreioSQL(QString pasta, rpc::SessionId sessao);

    // Switches the trace; may be called from any thread.
    void habilita(bool ativar);
    bool ativo() const;
    // A statement the connection runs (on the session's thread). Never raises: a line that cannot be
    // written is lost, the statement is not affected.
    void registra(const QString &sql);

    const QString &arquivo() const { return arquivo_; }

private:
    mutable std::mutex mutex_;
    const QString arquivo_;
    bool ativo_ = false;
    bool recomeca_ = true;
};

// The statement as the trace keeps it (blanks collapsed, trimmed); nullopt for a driver call trace.
std::optional<QString> linhaRastreada(const QString &sql);

// A session identifier written as a strict whole number (decimal digits only); nullopt otherwise.
std::optional<rpc::SessionId> idSessaoMonitor(const QString &pID);

// The trace file of a session in the program's folder.
QString arquivoMonitor(const QString &pasta, rpc::SessionId id);

// The bytes of the session's trace file; nullopt when it does not exist (or cannot be read).
std::optional<QByteArray> leArquivoMonitor(const QString &pasta, rpc::SessionId id);

}  // namespace qxs::server
