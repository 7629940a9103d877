#include "collector/kept_connection.h"

#include <chrono>

namespace qxs::collector {

namespace {

bool mesmosValores(const db::ConnectionParams &a, const db::ConnectionParams &b) {
    return a.kind == b.kind && a.host == b.host && a.database == b.database && a.user == b.user &&
           a.password == b.password;
}

qint64 relogioPadrao() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ConexaoMantida::ConexaoMantida(Relogio relogio) : relogio_(relogio ? std::move(relogio) : Relogio(relogioPadrao)) {}

db::Connection &ConexaoMantida::obtem(const db::ConnectionParams &valores,
                                      const std::function<void(db::Connection &)> &preparo) {
    abertaNestePedido_ = false;
    naoReaproveitar_ = false;
    if (conexao_.isOpen() && mesmosValores(valores, valores_)) {
        if (relogio_() - fimUltimoPedido_ < kVerificaAposOciosoMs) return conexao_;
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
    conexao_ = std::move(nova);
    abertaNestePedido_ = true;
    return conexao_;
}

void ConexaoMantida::encerraPedido() {
    fimUltimoPedido_ = relogio_();
    if (!conexao_.isOpen()) return;
    try {
        conexao_.setObserver({});
        if (conexao_.inTransaction()) conexao_.rollback();
        conexao_.endIdleReads();
    } catch (const db::DbError &) {
        naoReaproveitar_ = true;
    }
    if (naoReaproveitar_) fecha();
    naoReaproveitar_ = false;
}

void ConexaoMantida::fecha() {
    conexao_.close();
}

}  // namespace qxs::collector
