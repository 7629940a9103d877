#pragma once

// The trigger catalogue form `TfrmCadastroGatilhos` ("Cadastro de Gatilhos do Banco de Dados"): the list
// (NOME as "Funções", BANCO as "BD"), the row's name, kind and creation text, and the buttons "Atualiza BD",
// "Habilita Gatilhos" and "Desabilita Gatilhos". The controls only bind to CadastroGatilhosLogica.

#include <QWidget>

#include "config/cadastro_gatilhos.h"
#include "dataset/data_source.h"

namespace qxs::config {

class TfrmCadastroGatilhos : public QWidget {
    Q_OBJECT

public:
    explicit TfrmCadastroGatilhos(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);
    ~TfrmCadastroGatilhos() override;

    CadastroGatilhosLogica &logica() { return logica_; }

private:
    void btnHabilitaClick(QObject *botao);

    CadastroGatilhosLogica logica_;
    dataset::DataSource dtsGatilhos_;
};

}  // namespace qxs::config
