#pragma once

// What every form of the configuration program works with: the connection module, the engine module and the
// session of the logged-in user. The main window's logic owns them; forms hold the reference.

#include "client/conexao_qxszk.h"
#include "config/apl_qxs.h"
#include "services/sv_col_exp.h"

namespace qxs::config {

struct ContextoAjustor {
    client::TdmConexaoQxSZK &conexao;
    services::TdmSvColExp &motor;
    TAplQxS &apl;
};

}  // namespace qxs::config
