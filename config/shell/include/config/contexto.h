#pragma once

// What every form of the configuration program works with: the connection module, the engine module, the
// session of the logged-in user and the message engine of the function test. The main window's logic owns
// them; forms hold the reference.

#include "client/conexao_qxszk.h"
#include "config/apl_qxs.h"
#include "services/sv_col_exp.h"

namespace qxs::engine {
class TdmQxCModulos;
}

namespace qxs::config {

struct ContextoAjustor {
    client::TdmConexaoQxSZK &conexao;
    services::TdmSvColExp &motor;
    TAplQxS &apl;
    // The message engine `TdmQxCModulos`, made at the start (its ini beside the program); none in contexts
    // of tests that need no function test.
    engine::TdmQxCModulos *modulos = nullptr;
};

}  // namespace qxs::config
