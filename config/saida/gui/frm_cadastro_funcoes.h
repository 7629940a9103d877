#pragma once

// The user-function library form `TfrmCadastroFuncoes` ("Cadastro de Funções Pascal"): the list "Funções"
// by NOME ("Função"), the function's text in a fixed-pitch editor, the navigator, "Atualiza" and "Testar
// função". The controls only bind to CadastroFuncoesLogica.

#include <QWidget>

#include "config/cadastro_funcoes.h"
#include "dataset/data_source.h"

namespace qxs::config {

class TfrmCadastroFuncoes : public QWidget {
    Q_OBJECT

public:
    TfrmCadastroFuncoes(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos &modulos,
                        QWidget *parent = nullptr);
    ~TfrmCadastroFuncoes() override;

    CadastroFuncoesLogica &logica() { return logica_; }

private:
    void liga();

    CadastroFuncoesLogica logica_;
    dataset::DataSource dtsFuncoes_;
};

}  // namespace qxs::config
