#pragma once

// The users module `TdmMestrioInterface`: the connected-users table `cdsUsuarios`, one row per session,
// the users lock that guards it (and the session registry's changes), and the server's start time.

#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "rtl/datetime.h"
#include "server/users_columns.h"

namespace qxs::server {

class TdmMestrioInterface {
public:
    TdmMestrioInterface();

    // The users lock. Taken by connect, disconnect and kick around their registry changes, and by every
    // operation of the table; recursive so that a holder may call them.
    std::recursive_mutex csPbAtulizaTela;

    // `ActiveUsers` "I": replaces any row of the id by the given one, ULTIMA_REQUISICAO set to now in
    // the short date and long time format.
    void insere(const UsuarioConectado &linha);
    // "E": deletes the row of the id (nothing when there is none).
    void exclui(qint64 id);
    // "A": on an existing row, ULTIMA_REQUISICAO from the date-time when it is greater than zero and
    // USER_NAME from the name when it is not empty.
    void atualiza(qint64 id, rtl::DateTime ultimaRequisicao, const QString &userName);

    // Called after every insert, delete and update, on the thread that made the change and under the users
    // lock (the windowed server's grid refreshes from it: the call should only hand the news on). An empty
    // function ends the calls.
    void defineAvisoMudanca(std::function<void()> aviso);

    // The rows in the order of IDX_ID.
    std::vector<UsuarioConectado> linhas();
    std::optional<UsuarioConectado> linha(qint64 id);

    const rtl::DateTime tPbHoraInicServer;
    // Returned by the server's values; nothing in the system updates them.
    int iPbMemoriaPrograma = 0;
    int iPbThreads = 0;

private:
    void avisa();

    std::map<qint64, UsuarioConectado> cdsUsuarios_;
    std::function<void()> avisoMudanca_;
};

// The machine's short date and long time of a date-time ("17/12/2026 19:45:48").
QString textoDataHora(rtl::DateTime valor);

}  // namespace qxs::server
