#include "config/consulta_parametros.h"

#include <utility>

namespace qxs::config {

namespace {

// The module's own form of a query with parameters, where the module has one.
template <class Conexao>
auto comParametros(Conexao &conexao, std::unique_ptr<dataset::ClientDataSet> &cds, const client::ComandoSql &consulta,
                   const QString &tabela, int) -> decltype(conexao.RetornaDataset(cds, consulta, tabela)) {
    return conexao.RetornaDataset(cds, consulta, tabela);
}

// Otherwise the values as parameters of the module's query set, which RetornaDataset opens.
template <class Conexao>
bool comParametros(Conexao &conexao, std::unique_ptr<dataset::ClientDataSet> &cds, const client::ComandoSql &consulta,
                   const QString &tabela, long) {
    QList<rpc::ProviderParam> &lista = conexao.cdsConsulta.params();
    lista.clear();
    for (const client::ParametroSql &parametro : consulta.parametros)
        lista.append(client::parametroDoProvedor(parametro));
    const bool abriu = conexao.RetornaDataset(cds, consulta.comando, tabela);
    lista.clear();
    return abriu;
}

}  // namespace

bool RetornaDatasetParametros(client::TdmConexaoQxSZK &conexao, std::unique_ptr<dataset::ClientDataSet> &cds,
                              const QString &sql, const QList<client::ParametroSql> &parametros,
                              const QString &tabela) {
    return comParametros(conexao, cds, client::ComandoSql{sql, parametros}, tabela, 0);
}

}  // namespace qxs::config
