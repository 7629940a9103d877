#pragma once

// `LeArquivoConexao` of the monitors: `conexao.dat` of the folder read with its lines as written (keys in upper
// case, values keep their case). When the folder has none: the error dialog "Arquivo " + CR LF + "[" + the full
// path + "]" + CR LF + "não foi localizado." and nullopt (the program ends). Throws std::runtime_error when the
// file exists but cannot be read.

#include <QString>
#include <optional>

#include "client/parametros_conexao.h"

namespace qxs::monitor {

std::optional<client::ArquivoConexao> LeArquivoConexao(const QString &pasta);

}  // namespace qxs::monitor
