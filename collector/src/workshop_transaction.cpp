#include "collector/workshop_transaction.h"

#include <QRandomGenerator>
#include <thread>

namespace qxs::collector {

namespace {

qint64 doAmbiente(const char *nome, qint64 padrao) {
    bool ok = false;
    const qint64 valor = qEnvironmentVariable(nome).toLongLong(&ok);
    return ok && valor > 0 ? valor : padrao;
}

}  // namespace

LimitesTransacao LimitesTransacao::doAmbiente() {
    LimitesTransacao l;
    l.repeticao =
        std::chrono::milliseconds(collector::doAmbiente("QXS_WORKSHOP_RETRY_MS", l.repeticao.count()));
    l.esperaBloqueio = int(collector::doAmbiente("QXS_WORKSHOP_LOCK_WAIT_S", l.esperaBloqueio));
    l.prazo = std::chrono::milliseconds(collector::doAmbiente("QXS_WORKSHOP_DEADLINE_MS", l.prazo.count()));
    return l;
}

TransacaoOficina::TransacaoOficina(db::Connection &conexao, const LimitesTransacao &limites)
    : conexao_(conexao), limites_(limites), inicio_(std::chrono::steady_clock::now()) {}

std::chrono::steady_clock::duration TransacaoOficina::decorrido() const {
    return std::chrono::steady_clock::now() - inicio_;
}

bool TransacaoOficina::repeteConflito(const db::DbError &erro) const {
    if (!db::isConflict(erro, conexao_.kind())) return false;
    // Asked where the statement failed and again when the attempt ends: without the first answer kept, the
    // budget could run out in between and the conflict would end the request as an error.
    if (!repeteTentativa_) repeteTentativa_ = decorrido() < limites_.repeticao;
    return *repeteTentativa_;
}

void TransacaoOficina::desfaz() {
    try {
        if (conexao_.inTransaction()) conexao_.rollback();
    } catch (const db::DbError &) {
        // The error that ended the attempt is the one that counts.
    }
}

void TransacaoOficina::executa(const std::function<bool()> &trabalho) {
    for (;;) {
        repeteTentativa_.reset();
        conexao_.begin(limites_.esperaBloqueio);
        try {
            if (!trabalho()) {
                conexao_.rollback();
                return;
            }
            if (decorrido() > limites_.prazo)
                throw db::DbError(
                    QStringLiteral("A transação passou de %1 s e foi desfeita")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(limites_.prazo).count()));
            conexao_.commit();
            return;
        } catch (const db::DbError &erro) {
            desfaz();
            if (!repeteConflito(erro)) throw;
        } catch (...) {
            desfaz();
            throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(5, 50)));
    }
}

}  // namespace qxs::collector
