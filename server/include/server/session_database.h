#pragma once

// A session's database connection ("SQLConexao"): created unconfigured, configured by ConectaBanco for the
// kind of the configuration, opened on demand once configured. Used by its session's thread only.
//
// A connection that the driver reports gone (the database server restarted, the network failed) fails the
// statement that met it and is closed; the session's next statement opens it again. A transaction lost
// with it is not replaced by statements that would commit one by one: the session's statements fail until
// it ends that transaction (esqueceTransacaoPerdida).

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "db/connection.h"
#include "server/connection_settings.h"

namespace qxs::server {

inline constexpr const char *kNomeConexao = "SQLConexao";

class ConexaoSessao {
public:
    static constexpr std::chrono::milliseconds kMantemNoMaximo{1000};

    ConexaoSessao() = default;
    ConexaoSessao(const ConexaoSessao &) = delete;
    ConexaoSessao &operator=(const ConexaoSessao &) = delete;
    ~ConexaoSessao();

    // Applies the settings (none for a kind without a driver) and how many prepared statements the
    // connection keeps. An open connection stays open.
    void configura(std::optional<db::ConnectionParams> parametros, std::optional<DriverEscolhido> driver,
                   std::size_t cacheComandos = 0);
    bool configurada() const { return parametros_.has_value(); }
    bool aberta() const { return conexao_ && conexao_->isOpen() && !conexao_->lost(); }
    const std::optional<DriverEscolhido> &driver() const { return driver_; }

    // Opens the connection and runs the driver's after-connect statements. Throws db::DbError.
    void abre();
    // Closes it; errors are ignored.
    void fecha() noexcept;
    // Asks the database whether the open connection still answers; one that does not is closed. False when
    // it is closed (or was now).
    bool verifica() noexcept;
    // The transaction of a connection found lost (now closed), until the session ends it.
    bool transacaoPerdida();
    void esqueceTransacaoPerdida() { transacaoPerdida_ = false; }
    // The open connection, opened now when it is configured and closed (or found lost). Throws db::DbError
    // when it has no settings or does not open, or while a transaction lost with the connection is not
    // ended. What it keeps (libera) is let go here outside a transaction once it has
    // been kept kMantemNoMaximo, so that a session at work without a pause holds a table at most that long
    // against another program's drop and runs a statement prepared before another program changed its
    // table at most that long.
    db::Connection &conexao();
    // Lets go of what the open connection holds on the tables its statements used, which would make another
    // program's drop of one of them wait: the kept prepared statements and the read-only transaction of reads
    // outside a transaction (unless rows are still being read in it). A database error is left for the next
    // statement to meet.
    void libera() noexcept;
    // A new connection with the same settings, open. Throws db::DbError.
    db::Connection clona() const;

    // What every statement of the connection is reported to (the session's SQL trace), kept across reopens.
    void observa(db::StatementObserver observador);
    bool temObservador() const { return static_cast<bool>(observador_); }

private:
    std::optional<db::ConnectionParams> parametros_;
    std::optional<DriverEscolhido> driver_;
    std::size_t cacheComandos_ = 0;
    std::optional<db::Connection> conexao_;
    db::StatementObserver observador_;
    std::chrono::steady_clock::time_point mantidoDesde_;
    bool transacaoPerdida_ = false;
};

// What a statement of a session meets while a transaction lost with its connection is not ended, and what
// ComitaTransacao answers for it.
extern const char *const kTextoTransacaoPerdida;

}  // namespace qxs::server
