#pragma once

// The logic of the user-function library form `TfrmCadastroFuncoes` ("Cadastro de Funções Pascal") and the
// function test `TestaFuncao`, which the service layout editor shares: the whole library is compiled in the
// message engine, the operator gives each parameter's value, the call runs through the engine and its result
// is shown.

#include <QString>
#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "dataset/client_data_set.h"
#include "engine/message/qxc_modulos.h"

namespace qxs::config {

inline const QString kErroBarraNaFuncao =
    QStringLiteral("A função não pode conter o caractere \\ (use #92).");
inline const QString kErroValorDaChamada = QStringLiteral("O valor não pode conter && nem ]</FT>.");
inline const QString kResultadoDaFuncao = QStringLiteral("Resultado da função:\r\n");

// The text with every line end (CR LF, LF or CR) as CR LF, the form stored texts have.
QString quebrasCrLf(const QString &texto);

// A function's header as the test reads it ("F(a, b: string; c: integer): string;"): the name, and the
// parameter names in order when it has a parameter list ("()" has one, empty).
struct CabecalhoFuncao {
    QString nome;
    bool temLista = false;
    QStringList parametros;
};
CabecalhoFuncao leCabecalho(const QString &cabecalho);

// "<FT>" + name + "[" + the values joined by "&&" + "]</FT>".
QString chamadaFuncao(const QString &nome, const QStringList &valores);

// The test of the function whose header is given, over the library in `biblioteca` (its COMANDO texts;
// `chave` is its key column, "CODIGO" here, "ID" in the layout editor). Compile and run errors are shown as
// errors and give an empty result; with `mostra` the result is shown ("Resultado da função:\r\n" + result +
// ".").
QString TestaFuncao(const QString &cabecalho, bool mostra, dataset::ClientDataSet &biblioteca,
                    engine::TdmQxCModulos &modulos, const QString &chave = QStringLiteral("CODIGO"));

class CadastroFuncoesLogica {
public:
    CadastroFuncoesLogica(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos &modulos);

    // FormShow: every function by NOME; each post and delete is written to QXS_FUNCAO, a refused write shown
    // with the server's text and left pending.
    bool CarregaFuncoes();
    // "Atualiza": a pending edit posted, the list read again.
    bool btnAtualizaClick();
    // Posts a pending edit of the list; false when the post was refused (the edit stays).
    bool GravaPendente();
    // "Testar função" on the current row.
    QString btnValidaCodigoClick();
    // The greatest CODIGO plus 1 (1 for an empty table), read through the server; 0 when the read failed.
    qint64 ProximoCodigoFuncao();

    std::unique_ptr<dataset::ClientDataSet> cdsFuncoes;

private:
    std::optional<QString> cdsFuncoesBeforePost(dataset::ClientDataSet &cds);
    void ClientDataSet1AfterPost(dataset::ClientDataSet &cds);

    client::TdmConexaoQxSZK &conexao_;
    engine::TdmQxCModulos &modulos_;
};

}  // namespace qxs::config
