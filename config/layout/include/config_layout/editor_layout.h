#pragma once

// The layout editor's logic (the form "Layout de Serviços" without widgets): the rows of QXS_CONFIG_OUVEX,
// the document of the current row as lists, its save with validation and a check that nobody else saved it
// meanwhile, the question about unsaved edits, the function library, the command test and the column widths
// of config.txt.

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/layout_document.h"
#include "dataset/client_data_set.h"

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

inline const QString kTabelaConfigOuvex = QStringLiteral("QXS_CONFIG_OUVEX");
inline const QString kConsultaServicos =
    QStringLiteral("select * from QXS_CONFIG_OUVEX order by NOME_SERVICO, NOME_METODO");
inline const QString kConsultaBibliotecaFuncoes = QStringLiteral("select * from QXS_FUNCAO order by NOME ");
inline const QString kErroAtualizarConfiguracao =
    QStringLiteral("Erro ao atualizar a configuração no banco de dados.");
inline const QString kConfiguracaoAtualizada = QStringLiteral("Configuração atualizada com sucesso!");
inline const QString kFuncaoIncluida = QStringLiteral("Função incluída com sucesso!");
inline const QString kErroExecutarComando = QStringLiteral("Erro ao executar comando.");
inline const QString kAlteracoesNaoGravadas =
    QStringLiteral("Existem alterações no layout que não foram gravadas. Deseja gravá-las?");
inline const QString kAlteradaPorOutro =
    QStringLiteral("A configuração foi alterada por outro usuário. Recarregue antes de gravar.");
inline const QString kConfigTxt = QStringLiteral("config.txt");
// The widths of config.txt: the output tree, the input grid, its columns "Caminho XML" and "Atributos".
using LargurasColunas = std::array<int, 4>;
inline constexpr int kLarguraNaoNumerica = 265;

// The result of a function call for the command test: given the call's text ("<FT>name[args]</FT>") and
// the document's functions, the value that replaces it (the function test in its returning mode). Without one
// the calls stay as written.
using ResultadoFuncao = std::function<QString(const QString &chamada, const QList<common::FuncaoFonte> &funcoes)>;

class EditorLayout {
public:
    explicit EditorLayout(client::TdmConexaoQxSZK &conexao);

    // ---- Rows of QXS_CONFIG_OUVEX (every post and delete is applied to the table at once)
    // Reads all rows again; false (with the server's text) when the query fails.
    bool CarregaServicos();
    dataset::ClientDataSet *servicos() { return servicos_.get(); }
    // "service.method" of the current row.
    QString chaveAtual() const;
    // Whether the current row's type is "C" (the document pages show only then) and it has both names.
    bool configuravel() const;

    // ---- The document of the current row
    // When the current row is another than the one loaded: the question about unsaved edits (Yes saves),
    // then CarregaLayout. Returns false when a save that the operator asked for failed (the lists stay).
    bool VerificaTrocaServico();
    // Reads the current row's CONFIGURACAO into the lists (nothing changed).
    void CarregaLayout();
    common::LayoutDocument &documento() { return documento_; }
    const QString &UltimaConfiguracao() const { return UltimaConfiguracao_; }
    // Every edit of the lists marks them changed.
    void marcaAlterado() { alterado_ = true; }
    bool alterado() const { return alterado_; }

    // Validates, checks that the stored document is still the one loaded, writes the document into the row
    // and applies it. The failures show their dialogs; the lists stay as they are.
    bool GravaConfiguracao(bool mostraSucesso = true);
    // Before the form closes: the question about unsaved edits; false keeps the form open (a failed save).
    bool PodeFechar();
    // True while a save moves the rows' cursor (to the row the document belongs to and back): the form's
    // reaction to another current row waits.
    bool ocupado() const { return ocupado_; }

    // ---- Functions of the library (QXS_FUNCAO, by NOME)
    struct FuncaoBiblioteca {
        QString nome;
        QString comando;
    };
    QList<FuncaoBiblioteca> BibliotecaFuncoes();
    // Appends a copy as a function of the document, and "Função incluída com sucesso!".
    void IncluiFuncao(const FuncaoBiblioteca &funcao);

    // ---- Command test
    struct TesteComando {
        bool executado = false;
        QString comando;  // the text run, function calls replaced
        std::unique_ptr<dataset::ClientDataSet> linhas;
    };
    // Saves (without the success message; a failed validation ends the test), replaces each function call
    // of the command by its result, runs the text as a query. A failing query shows "Erro ao executar
    // comando.".
    TesteComando TestaComando(int idComando, const ResultadoFuncao &resultado);

private:
    bool perguntaGravar();
    bool aplicaServicos();

    client::TdmConexaoQxSZK &conexao_;
    std::unique_ptr<dataset::ClientDataSet> servicos_;
    common::LayoutDocument documento_;
    QString UltimaConfiguracao_;
    QString ultimoServico_;  // the names of the row the document was read from
    QString ultimoMetodo_;
    QString configuracaoCarregada_;  // CONFIGURACAO as it was read, to find another operator's save
    bool alterado_ = false;
    bool ocupado_ = false;
};

// The command text with each function call ("<FT>" … "</FT>", at most 1000) whose name is a document
// function replaced, at every occurrence in any case, by its result.
QString SubstituiFuncoes(const QString &comando, const QList<common::FuncaoFonte> &funcoes,
                         const ResultadoFuncao &resultado);

// config.txt of the user's settings folder: four widths; a line that is not a number gives 265; a missing
// file or missing lines keep the widths given.
LargurasColunas LeLarguras(const LargurasColunas &padrao);
void GravaLarguras(const LargurasColunas &larguras);

}  // namespace qxs::config
