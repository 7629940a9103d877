#include "config/consulta_parametros.h"

namespace qxs::config {

bool RetornaDatasetParametros(client::TdmConexaoQxSZK &conexao, std::unique_ptr<dataset::ClientDataSet> &cds,
                              const QString &sql, const QList<client::ParametroSql> &parametros,
                              const QString &tabela) {
    QList<rpc::ProviderParam> &lista = conexao.cdsConsulta.params();
    lista.clear();
    for (const client::ParametroSql &parametro : parametros) lista.append(client::parametroDoProvedor(parametro));
    const bool abriu = conexao.RetornaDataset(cds, sql, tabela);
    lista.clear();
    return abriu;
}

}  // namespace qxs::config
