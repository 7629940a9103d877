/*
 * Keeps one database connection for a session, opened at the first use and replaced when it is
 * lost. conexao() is the way in: it refuses to go on after a lost transaction, opens when needed
 * and now and then lets go of idle resources. configura must supply the parameters first, or
 * opening throws.
 */
#include "server/session_database.h"

#include "db/error.h"

namespace qxs::server {

namespace {

db::DbError semConfiguracao() {
    return db::DbError(QStringLiteral("%1: a conexão não tem driver nem parâmetros de banco de dados.")
                           .arg(QString::fromLatin1(kNomeConexao)));
}

}  // namespace

const char *const kTextoTransacaoPerdida =
    "A conexão com o banco de dados foi perdida durante a transação, que foi desfeita.";

ConexaoSessao::~ConexaoSessao() {
    fecha();
}

// New parameters and driver take effect at the next abre(); only the statement cache size reaches
// a connection that is already open.
void ConexaoSessao::configura(std::optional<db::ConnectionParams> parametros,
                              std::optional<DriverEscolhido> driver, std::size_t cacheComandos) {
    parametros_ = std::move(parametros);
    driver_ = std::move(driver);
    cacheComandos_ = cacheComandos;
    if (conexao_ && conexao_->isOpen()) conexao_->setStatementCacheCapacity(cacheComandos_);
}

void ConexaoSessao::abre() {
    if (!parametros_) throw semConfiguracao();
    // The connection is prepared in a local and moved into the member last, so a failing set-up
    // command leaves no half-prepared connection behind.
    db::Connection nova = db::Connection::open(*parametros_);
    if (driver_)
        for (const QString &comando : comandosAposConectar(*driver_)) nova.execute(comando);
    if (observador_) nova.setObserver(observador_);
    nova.setStatementCacheCapacity(cacheComandos_);
    conexao_.emplace(std::move(nova));
    mantidoDesde_ = std::chrono::steady_clock::now();
}

void ConexaoSessao::fecha() noexcept {
    if (!conexao_) return;
    // A transaction that the database lost with the connection is over for the database, not yet for the
    // session's client.
    if (conexao_->lost() && conexao_->inTransaction()) transacaoPerdida_ = true;
    try {
        conexao_->close();
    } catch (...) {
    }
    // Runs after a failed close too, so the next use starts with a new connection.
    conexao_.reset();
}

bool ConexaoSessao::verifica() noexcept {
    if (!aberta()) {
        fecha();
        return false;
    }
    try {
        conexao_->ping();
        return true;
    } catch (const db::DbError &) {
        // Set here because fecha() records the loss only when the connection itself reports being
        // lost, which a failed ping need not imply.
        if (conexao_->inTransaction()) transacaoPerdida_ = true;
        fecha();
        return false;
    }
}

bool ConexaoSessao::transacaoPerdida() {
    if (conexao_ && conexao_->lost()) fecha();
    return transacaoPerdida_;
}

db::Connection &ConexaoSessao::conexao() {
    // Comes before the reopening below: a new connection would otherwise run the rest of a
    // transaction whose first half was undone.
    if (transacaoPerdida()) throw db::DbError(QString::fromUtf8(kTextoTransacaoPerdida));
    if (!aberta())
        abre();
    else if (std::chrono::steady_clock::now() - mantidoDesde_ >= kMantemNoMaximo && !conexao_->inTransaction())
        libera();
    return *conexao_;
}

void ConexaoSessao::libera() noexcept {
    if (!aberta()) return;
    // The clock restarts even if the release fails, so conexao() does not retry it at each call.
    mantidoDesde_ = std::chrono::steady_clock::now();
    try {
        conexao_->dropKeptStatements();
        conexao_->endIdleReads();
    } catch (const db::DbError &) {
        // A connection that fails here fails its next statement too, which reports it.
    }
}

void ConexaoSessao::observa(db::StatementObserver observador) {
    observador_ = std::move(observador);
    if (conexao_) conexao_->setObserver(observador_);
}

db::Connection ConexaoSessao::clona() const {
    if (!parametros_) throw semConfiguracao();
    return db::Connection::open(*parametros_);
}

}  // namespace qxs::server
