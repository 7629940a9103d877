/*
 * Lets the trigger installer run on a live connection: commands, transaction steps and the error
 * text pass straight through, while a query's data set is copied out as rows of text, so callers
 * need no data set of their own.
 */
#include "client/conexao_qxszk.h"
#include "config/consulta_parametros.h"
#include "config/instalador_gatilhos.h"

namespace qxs::config {

bool ExecutorConexao::executaDireto(const QString &comando) {
    return conexao_.ExecutaDireto(comando);
}

std::optional<std::vector<QStringList>> ExecutorConexao::consulta(
    const QString &sql, const QList<client::ParametroSql> &valores) {
    std::unique_ptr<dataset::ClientDataSet> cds;
    // A failed query gives nullopt, which callers must tell apart from an empty vector, a query
    // that ran and found no rows.
    if (!RetornaDatasetParametros(conexao_, cds, sql, valores)) return std::nullopt;
    std::vector<QStringList> linhas;
    for (cds->first(); !cds->eof(); cds->next()) {
        QStringList colunas;
        for (int i = 0; i < cds->fieldCount(); ++i) colunas.append(cds->field(i).asString());
        linhas.push_back(colunas);
    }
    return linhas;
}

bool ExecutorConexao::iniciaTransacao() {
    return conexao_.IniciaTransacao();
}

bool ExecutorConexao::comitaTransacao() {
    return conexao_.ComitaTransacao();
}

bool ExecutorConexao::desfazTransacao() {
    return conexao_.RollbackTransacao();
}

QString ExecutorConexao::mensagemErro() {
    return conexao_.GetMensagemErro();
}

}  // namespace qxs::config
