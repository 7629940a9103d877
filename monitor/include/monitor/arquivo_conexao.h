#pragma once

// `LeArquivoConexao` of the monitors: `conexao.dat` of the folder read with its lines as written (keys in upper
// case, values keep their case). When the folder has none: the error dialog "Arquivo " + CR LF + "[" + the full
// path + "]" + CR LF + "não foi localizado." and nullopt (the program ends). Throws std::runtime_error when the
// file exists but cannot be read.

#include <QString>
#include <memory>
#include <optional>

#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"

namespace qxs::monitor {

std::optional<client::ArquivoConexao> LeArquivoConexao(const QString &pasta);

// A monitor's connection module: the pair of conexaopar.dat in the folder; `mostraErro`: a failed open shows
// the module's dialog (the first connection) or stays silent (a retry); `ip`: the IP watcher's options (tests).
std::unique_ptr<client::TdmConexaoQxSZK> moduloMonitor(const QString &pasta, bool mostraErro,
                                                       const std::optional<client::TIdIPWatch::Opcoes> &ip);

// A monitor's connection values (the fields of its window), from conexao.dat.
struct ConexaoMonitor {
    QString Host;
    QString BancoDados;
    QString DataBase;
    QString UsuarioBD = QStringLiteral("vesk");
    QString SenhaBD;
    QString Porta;

    static ConexaoMonitor de(const client::ArquivoConexao &arquivo);
    // TestaConexaoBD's arguments: DataBase as the server's host, BancoDados as the kind.
    client::ArgumentosConexao argumentos() const;
    // The status panel: "Banco -> [" + DataBase + "/" + the server's database + "]   Usuário -> [" + UsuarioBD +
    // "]", followed by "  [Conexão OK]" while the connection is open.
    QString textoPainel(const QString &databaseRemoto, bool conexaoAberta) const;
};

}  // namespace qxs::monitor
