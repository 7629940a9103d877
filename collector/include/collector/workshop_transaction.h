#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "db/connection.h"

// The one transaction of a workshop-order operation that writes (the order update, the claim intake): read
// committed on the request's connection, every lock wait bounded, run again from its start after a conflict
// with another transaction (db::isConflict: a row that another transaction changed or holds, a deadlock, a
// key that another request took first) while the request is within its retry budget, and never committed past
// its deadline, which stays below the time Apache waits for an answer (FcgidIOTimeout 120 s).
namespace qxs::collector {

struct LimitesTransacao {
    std::chrono::milliseconds repeticao{60000};  // conflicts run the transaction again until then
    int esperaBloqueio = 30;                     // seconds per lock wait
    std::chrono::milliseconds prazo{90000};      // no commit after then: rolled back, a database error

    // The defaults above; the environment's QXS_WORKSHOP_RETRY_MS, QXS_WORKSHOP_LOCK_WAIT_S and
    // QXS_WORKSHOP_DEADLINE_MS (whole numbers above 0) replace them, for tests.
    static LimitesTransacao doAmbiente();
};

class TransacaoOficina {
public:
    explicit TransacaoOficina(db::Connection &conexao,
                              const LimitesTransacao &limites = LimitesTransacao::doAmbiente());

    // Runs `trabalho` inside the transaction: it returns true to commit, false to roll back. A database error
    // that is a conflict, within the budget, rolls back, pauses a few random milliseconds and runs `trabalho`
    // again; any other error (and a conflict past the budget) rolls back and passes to the caller.
    void executa(const std::function<bool()> &trabalho);

    // Whether a conflict met now is to end the attempt (for it to run again), rather than count as an error
    // where it happened. The first answer of an attempt holds for the rest of it: a statement that ends the
    // attempt for it to run again is run again, even when the budget runs out before the attempt has ended.
    bool repeteConflito(const db::DbError &erro) const;

private:
    std::chrono::steady_clock::duration decorrido() const;
    void desfaz();

    db::Connection &conexao_;
    LimitesTransacao limites_;
    std::chrono::steady_clock::time_point inicio_;
    mutable std::optional<bool> repeteTentativa_;  // the answer given in this attempt
};

}  // namespace qxs::collector
