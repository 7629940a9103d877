#pragma once

// `TAplQxS`: the session of a program that logs a user in (one per program): the processing date, the
// defaults of `conexao.dat`, and the logged-in user with company and branch. Plain fields, no behaviour.

#include <QString>

#include "rtl/datetime.h"

namespace qxs::config {

struct TAplQxS {
    // Today's date without time when the session is made; the login sets it from its date field.
    rtl::DateTime DataProcessamento = rtl::dateOf(rtl::fromQDateTime(QDateTime::currentDateTime()));
    QString LoginPadrao;   // "[LOGINPADRAO]" of conexao.dat; nothing reads it further
    QString SenhaPadrao;   // "[SENHAPADRAO]"; never logged or shown
    QString LoginUsuario;  // empty until a login succeeds
    QString IP;            // the session's workstation mark; no program sets it
    qint32 Usuario = 0;    // GER_USUARIO.USUARIO
    qint32 GrupoUsu = 0;   // GER_USUARIO.GRUPO
    qint32 Empresa = 0;    // the logged-in company; before the login the conexao.dat default
    qint32 Revenda = 0;    // the logged-in branch; likewise
};

}  // namespace qxs::config
