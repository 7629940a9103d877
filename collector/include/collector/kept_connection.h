#pragma once

#include <QtGlobal>
#include <functional>

#include "db/connection.h"

// The database connection of a collector host process, kept from one request to the next: a host process
// answers one request at a time, and opening a connection costs far more than a request's statements.
// It is opened at the first request with the connection values of that request, reused while they are
// unchanged, and closed and opened again when they change. Between requests no transaction stays open (not
// even the driver's read-only one, in which it also prepares statements: kept, it would make another
// program's drop of a table a request used wait as long as the process lives) and no SQL trace is attached;
// a connection on which a request ran a statement that may change the session
// (anything but select, insert, update, delete, merge, with) is closed at the request's end instead of
// being reused. A connection idle for kVerificaAposOciosoMs is checked with a ping before it serves again
// and opened anew when the check fails. Statements are prepared anew for every run: a statement kept
// prepared would go on running against the tables as they were when it was prepared after another program
// changed them (a column dropped by an update of the schema).
namespace qxs::collector {

class ConexaoMantida {
public:
    // Milliseconds of a steady clock (the tests move their own).
    using Relogio = std::function<qint64()>;
    static constexpr qint64 kVerificaAposOciosoMs = 10'000;

    explicit ConexaoMantida(Relogio relogio = {});
    ConexaoMantida(const ConexaoMantida &) = delete;
    ConexaoMantida &operator=(const ConexaoMantida &) = delete;

    // The connection for a request with these values; `preparo` runs on every newly opened connection
    // before it serves. Throws db::DbError when opening (or `preparo`) fails; nothing is kept then.
    db::Connection &obtem(const db::ConnectionParams &valores, const std::function<void(db::Connection &)> &preparo);
    // Opens the connection anew with the values of the last obtem(), after it was found lost. Throws
    // db::DbError as obtem() does.
    db::Connection &reabre();
    // Whether the connection was opened for the current request (not kept from an earlier one).
    bool abertaNestePedido() const { return abertaNestePedido_; }
    // The current request ran a statement that may change the session: the connection is not reused.
    void naoReaproveitar() { naoReaproveitar_ = true; }
    // The request is over: a transaction left open is rolled back and the SQL trace removed; the
    // connection is closed when it is not to be reused or could not be cleaned.
    void encerraPedido();

    db::Connection &conexao() { return conexao_; }
    void fecha();

private:
    db::Connection &abre(const std::function<void(db::Connection &)> &preparo);

    Relogio relogio_;
    db::Connection conexao_;
    db::ConnectionParams valores_;
    std::function<void(db::Connection &)> preparo_;
    qint64 fimUltimoPedido_ = 0;
    bool abertaNestePedido_ = false;
    bool naoReaproveitar_ = false;
};

}  // namespace qxs::collector
