/*
 * Bundles the SQL text and its parameter values into one command, hands it to the connection to
 * fill the data set, and returns the connection's own success flag.
 */
#include "config/consulta_parametros.h"

namespace qxs::config {

bool RetornaDatasetParametros(client::TdmConexaoQxSZK &conexao, std::unique_ptr<dataset::ClientDataSet> &cds,
                              const QString &sql, const QList<client::ParametroSql> &parametros,
                              const QString &tabela) {
    return conexao.RetornaDataset(cds, client::ComandoSql{sql, parametros}, tabela);
}

}  // namespace qxs::config
