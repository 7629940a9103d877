/*
 * Keeps one database connection open from request to request and opens it anew when its parameters
 * change or a ping fails. A request starts with obtem, may call reabre, and ends with
 * encerraPedido, which rolls back an open transaction and starts the idle time. A watcher thread
 * frees what the idle connection holds after kMantemNoMaximoMs. mutex_ guards the flags and times
 * shared with it; a request uses conexao_ without the mutex, because emPedido_ keeps the watcher
 * off.
 */
#include "collector/kept_connection.h"

#include <signal.h>

#include <chrono>

namespace qxs::collector {

namespace {

bool mesmosValores(const db::ConnectionParams &a, const db::ConnectionParams &b) {
    return a.kind == b.kind && a.host == b.host && a.database == b.database && a.user == b.user &&
           a.password == b.password;
}

// Monotonic, so setting the system's time cannot stretch or shorten the idle times.
qint64 relogioPadrao() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ConexaoMantida::ConexaoMantida(Relogio relogio)
    : relogio_(relogio ? std::move(relogio) : Relogio(relogioPadrao)), vigiaPropria_(!relogio) {}

ConexaoMantida::~ConexaoMantida() {
    {
        // Set under the mutex so the watcher cannot miss it between testing parar_ and starting to
        // wait.
        std::lock_guard trava(mutex_);
        parar_ = true;
    }
    acorda_.notify_one();
    if (vigia_.joinable()) vigia_.join();
}

db::Connection &ConexaoMantida::obtem(const db::ConnectionParams &valores,
                                      const std::function<void(db::Connection &)> &preparo) {
    const qint64 agora = relogio_();
    {
        std::lock_guard trava(mutex_);
        emPedido_ = true;
        // Start of the stretch since the last release, not of this request; back-to-back requests
        // share one start.
        if (!mantendo_) mantidoDesde_ = agora;
        mantendo_ = true;
    }
    abertaNestePedido_ = false;
    naoReaproveitar_ = false;
    if (conexao_.isOpen() && mesmosValores(valores, valores_)) {
        // Measured from the end of the previous request; after a short pause the round trip of a
        // ping is saved.
        if (agora - fimUltimoPedido_ < kVerificaAposOciosoMs) return conexao_;
        try {
            conexao_.ping();
            return conexao_;
        } catch (const db::DbError &) {
            // Gone while the process was idle: opened again below.
        }
    }
    valores_ = valores;
    return abre(preparo);
}

db::Connection &ConexaoMantida::reabre() {
    return abre(preparo_);
}

db::Connection &ConexaoMantida::abre(const std::function<void(db::Connection &)> &preparo) {
    fecha();
    preparo_ = preparo;
    db::Connection nova = db::Connection::open(valores_);
    if (preparo_) preparo_(nova);
    nova.setStatementCacheCapacity(kComandosMantidos);
    // Stored after the preparation has succeeded: if preparo throws, conexao_ stays closed and the
    // next obtem opens again.
    conexao_ = std::move(nova);
    abertaNestePedido_ = true;
    return conexao_;
}

void ConexaoMantida::encerraPedido() {
    const qint64 agora = relogio_();
    bool liberada = false;
    if (conexao_.isOpen()) {
        try {
            conexao_.setObserver({});
            if (conexao_.inTransaction()) conexao_.rollback();
            // Under steady traffic the idle time never reaches the limit, so the watcher would not
            // act; the time held is checked here instead.
            if (agora - mantidoDesde_ >= kMantemNoMaximoMs) {
                libera();
                liberada = true;
            }
        } catch (const db::DbError &) {
            // After a failed cleanup the session's state is unknown, so the connection is closed.
            naoReaproveitar_ = true;
        }
        if (naoReaproveitar_) fecha();
    }
    naoReaproveitar_ = false;
    std::lock_guard trava(mutex_);
    emPedido_ = false;
    fimUltimoPedido_ = agora;
    if (liberada || !conexao_.isOpen()) mantendo_ = false;
    if (mantendo_ && vigiaPropria_ && !vigia_.joinable()) vigia_ = std::thread(&ConexaoMantida::vigia, this);
    // A watcher already waiting for a time wakes then and looks again: no switch to it per request.
    if (mantendo_ && vigiaSemPrazo_) acorda_.notify_one();
}

void ConexaoMantida::liberaSeOciosa() {
    std::lock_guard trava(mutex_);
    // Tested again under the mutex: a request may have begun after vigia unlocked it.
    if (emPedido_ || !mantendo_ || relogio_() - fimUltimoPedido_ < kMantemNoMaximoMs) return;
    if (conexao_.isOpen()) {
        try {
            libera();
        } catch (const db::DbError &) {
            fecha();  // opened again by the next request
        }
    }
    mantendo_ = false;
}

void ConexaoMantida::libera() {
    conexao_.dropKeptStatements();
    conexao_.endIdleReads();
}

void ConexaoMantida::vigia() {
    // The host's signals (a stop) go to its own threads.
    sigset_t todos;
    sigfillset(&todos);
    pthread_sigmask(SIG_BLOCK, &todos, nullptr);
    std::unique_lock trava(mutex_);
    while (!parar_) {
        if (emPedido_ || !mantendo_) {
            vigiaSemPrazo_ = true;
            acorda_.wait(trava);
            vigiaSemPrazo_ = false;
            continue;
        }
        // Worked out again at each wake, so a spurious wake or a later request end just leads to
        // another wait.
        const qint64 falta = fimUltimoPedido_ + kMantemNoMaximoMs - relogio_();
        if (falta > 0) {
            acorda_.wait_for(trava, std::chrono::milliseconds(falta));
            continue;
        }
        // liberaSeOciosa locks mutex_ itself and would block on this thread's own lock.
        trava.unlock();
        liberaSeOciosa();
        trava.lock();
    }
}

void ConexaoMantida::fecha() {
    conexao_.close();
}

}  // namespace qxs::collector
