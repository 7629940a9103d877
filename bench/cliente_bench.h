#pragma once

// A client program's connection module connected to the benchmark's application server, as the programs
// connect (the pair's user "QORV", kind DATASNAP on 127.0.0.1).

#include <QString>
#include <memory>

#include "client/conexao_qxszk.h"
#include "servidor_bench.h"

namespace qxs::bench {

// Throws std::runtime_error with the module's message when the connection fails.
std::unique_ptr<client::TdmConexaoQxSZK> conectaCliente(const ServidorBench &servidor, const QString &senhaRemota,
                                                       const QString &programa);

}  // namespace qxs::bench
