#pragma once

// The logic of the trigger catalogue form `TfrmCadastroGatilhos` ("Cadastro de Gatilhos do Banco de Dados"):
// the catalogue QXS_GATILHO saved at each post and delete, the next id, and the installer's three actions.

#include <QString>
#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "config/instalador_gatilhos.h"
#include "dataset/client_data_set.h"

namespace qxs::config {

// The kinds the BANCO editor offers: Oracle, SQL Server, Firebird.
QStringList bancosDeGatilho();

class CadastroGatilhosLogica {
public:
    explicit CadastroGatilhosLogica(client::TdmConexaoQxSZK &conexao);

    // FormShow: every row of QXS_GATILHO by BANCO, ID_GATILHO, with the next id given at post.
    bool CarregaGatilhosCadastro();
    // The greatest ID_GATILHO plus 1 (1 for an empty table), read through the server; 0 when the read failed.
    qint64 ProximoIdGatilho();
    // "Atualiza BD" over the listed rows.
    ResultadoGatilhos btnAtualizaClick();
    // "Habilita Gatilhos" (habilita) and "Desabilita Gatilhos".
    ResultadoGatilhos btnHabilitaClick(bool habilita);

    std::unique_ptr<dataset::ClientDataSet> cdsPvGatilhos;

private:
    std::optional<QString> cdsGatilhoBeforePost(dataset::ClientDataSet &cds);

    client::TdmConexaoQxSZK &conexao_;
    ExecutorConexao executor_;
};

}  // namespace qxs::config
