#include "cliente_bench.h"

#include <chrono>
#include <stdexcept>

namespace qxs::bench {

std::unique_ptr<client::TdmConexaoQxSZK> conectaCliente(const ServidorBench &servidor, const QString &senhaRemota,
                                                       const QString &programa) {
    client::OpcoesConexaoQxSZK o;
    o.par = {QStringLiteral("QORV"), senhaRemota};
    o.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
    o.nomeExecutavel = programa;
    auto conexao = std::make_unique<client::TdmConexaoQxSZK>(o);
    // The port goes in as text; a failed test becomes an exception carrying the connection's own
    // message.
    if (!conexao->TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                  .pDataBase = client::kTipoDataSnap,
                                  .pPorta = QString::number(servidor.porta())}))
        throw std::runtime_error(conexao->sPbMensagem.toStdString());
    return conexao;
}

}  // namespace qxs::bench
