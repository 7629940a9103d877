#pragma once

// The logic of the form "Importação/Exportação da configuração" (TfrmExpImpConf) without widgets: the
// direction, the delete and express choices, the script's path and the progress list of the last run.

#include <QString>
#include <QStringList>
#include <functional>

#include "config_script/progresso_script.h"

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

inline const QString kTituloExpImpConf = QStringLiteral("Importação/Exportação da configuração");
inline const QString kInformeArquivo = QStringLiteral("Nessário informar o arquivo");
inline const QString kFiltroScript = QStringLiteral("*.sql");

class ExpImpConfLogica final : public ProgressoScript {
public:
    enum class Processo { Exportacao, Importacao };

    explicit ExpImpConfLogica(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

    Processo processo = Processo::Exportacao;  // rgpProcesso
    bool limpaBase = false;                    // rgpLimpaBase: "Sim" / "Não"
    QString arquivo;                           // edtArquivo

    bool expressa() const { return expressa_; }
    // Ticking "Expressa" sets "Excluir registros existentes" to "Não".
    void setExpressa(bool expressa);

    // btnExecutaClick: "Não" again when express, the list cleared, "Nessário informar o arquivo" for an empty
    // path; then the import (not silent) or the export.
    void executa();

    // lstExecucao: the lines of the last run; `aoAdicionar` is told of each line as it comes.
    const QStringList &linhas() const { return linhas_; }
    std::function<void(const QString &)> aoAdicionar;
    void adiciona(const QString &linha) override;

private:
    client::TdmConexaoQxSZK &conexao_;
    bool expressa_ = false;
    QStringList linhas_;
};

}  // namespace qxs::config
