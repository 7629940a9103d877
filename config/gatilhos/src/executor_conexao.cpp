#include "client/conexao_qxszk.h"
#include "config/instalador_gatilhos.h"
#include "rpc/errors.h"

namespace qxs::config {

bool ExecutorConexao::executaDireto(const QString &comando) {
    return conexao_.ExecutaDireto(comando);
}

std::optional<std::vector<QStringList>> ExecutorConexao::consulta(const QString &sql,
                                                                  const QStringList &valores) {
    dataset::ClientDataSet &cds = conexao_.cdsConsulta;
    try {
        cds.close();
        cds.setCommandText(sql);
        cds.params().clear();
        for (const QString &valor : valores) cds.params().append({QString(), rpc::ParamType::Text, valor});
        cds.open();
        std::vector<QStringList> linhas;
        for (cds.first(); !cds.eof(); cds.next()) {
            QStringList colunas;
            for (int i = 0; i < cds.fieldCount(); ++i) colunas.append(cds.field(i).asString());
            linhas.push_back(colunas);
        }
        cds.close();
        cds.params().clear();
        return linhas;
    } catch (const std::exception &erro) {
        cds.close();
        cds.params().clear();
        conexao_.SetMensagemErro(rpc::errorText(erro));
        return std::nullopt;
    }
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
