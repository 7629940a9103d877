#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include "db/connection.h"

// The database connection of a collector host process, kept from one request to the next: a host process
// answers one request at a time, and opening a connection costs far more than a request's statements.
// It is opened at the first request with the connection values of that request, reused while they are
// unchanged, and closed and opened again when they change. A connection idle for kVerificaAposOciosoMs is
// checked with a ping before it serves again and opened anew when the check fails.
//
// Between requests no write transaction stays open and no SQL trace is attached; a connection on which a
// request ran a statement that may change the session (anything but select, insert, update, delete, merge,
// with) is closed at the request's end instead of being reused. What makes the next requests cheap is kept
// for a short while only: the prepared statements of the requests (up to kComandosMantidos) and, on
// Firebird, the driver's read-only read-committed transaction in which queries run and statements are
// prepared (it sees every commit and does not hold back the engine's garbage collection, but it and each
// kept statement keep the tables they name in use). Both are let go once the connection has been idle for
// kMantemNoMaximoMs, and at the end of a request once they have been kept that long: another program's drop
// of a table waits about a second at most, and a statement prepared before another program changed a table
// it names runs at most that long before it is prepared again (against the table as it now is).
namespace qxs::collector {

class ConexaoMantida {
public:
    // Milliseconds of a steady clock (the tests move their own).
    using Relogio = std::function<qint64()>;
    static constexpr qint64 kVerificaAposOciosoMs = 10'000;
    static constexpr qint64 kMantemNoMaximoMs = 1'000;
    static constexpr std::size_t kComandosMantidos = 64;

    // With the steady clock a thread of the instance lets go of what an idle connection keeps; with a clock
    // of the caller's, the caller calls liberaSeOciosa() instead.
    explicit ConexaoMantida(Relogio relogio = {});
    ~ConexaoMantida();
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
    // The request is over: a transaction left open is rolled back and the SQL trace removed; what the
    // connection keeps is let go when it has been kept kMantemNoMaximoMs; the connection is closed when it
    // is not to be reused or could not be cleaned.
    void encerraPedido();
    // Lets go of the kept statements and read-only transaction when no request is under way and the last
    // one ended kMantemNoMaximoMs ago or more (the connection stays open).
    void liberaSeOciosa();

    db::Connection &conexao() { return conexao_; }
    void fecha();

private:
    db::Connection &abre(const std::function<void(db::Connection &)> &preparo);
    void libera();
    void vigia();

    Relogio relogio_;
    const bool vigiaPropria_;
    db::Connection conexao_;
    db::ConnectionParams valores_;
    std::function<void(db::Connection &)> preparo_;
    bool abertaNestePedido_ = false;
    bool naoReaproveitar_ = false;

    // Shared with the watcher thread, under mutex_: the watcher touches the connection only while no
    // request is under way.
    std::mutex mutex_;
    std::condition_variable acorda_;
    std::thread vigia_;
    bool emPedido_ = false;
    bool mantendo_ = false;  // statements or a read-only transaction may be kept
    bool parar_ = false;
    bool vigiaSemPrazo_ = true;  // the watcher waits for a notification, not for a time
    qint64 fimUltimoPedido_ = 0;
    qint64 mantidoDesde_ = 0;
};

}  // namespace qxs::collector
