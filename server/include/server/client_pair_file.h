#pragma once

// The client programs' copy of the installation's remote-call pair: "conexaopar.dat" beside their
// `conexao.dat`, with the lines "[DS_USUARIO]=" and "[DS_SENHA]=" in the key form of the connection files,
// mode 0640 so that the system's operators' group may read it.

#include <QString>

namespace qxs::server {

inline constexpr const char *kArquivoParCliente = "conexaopar.dat";

// Writes the file into the folder (replacing it in one step). Throws std::runtime_error when it cannot.
void gravaParCliente(const QString &pasta, const QString &usuario, const QString &senha);

}  // namespace qxs::server
