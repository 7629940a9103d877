// The layout editor's logic against the application server on Firebird: the rows of QXS_CONFIG_OUVEX, a
// document saved and read back through the table, the question about unsaved edits, a save refused after
// another connection changed the document, the command test, and config.txt.

#include <QDir>
#include <QFile>

#include "config_layout/arvore_layout.h"
#include "config_layout/editor_layout.h"
#include "config_layout/teste_funcao_layout.h"
#include "engine/message/qxc_modulos.h"
#include "config_layout/valida_configuracao.h"
#include "qstring_printer.h"
#include "script_fixture.h"
#include "settings/registry.h"

namespace qxs::config {
namespace {

using common::LayoutDocument;

// Each test starts with two services in the table, 'Consulta' of type 'C' and 'Fixo' of type 'F',
// and with the editor on the first. The tests compare the whole of dialogos.textos, so an extra
// dialog fails them as surely as a missing one; the prefix of each text tells its kind, for
// example "I: " for information, "E: " for an error and "C: " for a question.
class EditorFirebird : public testing::ScriptFirebird {
protected:
    void SetUp() override {
        ScriptFirebird::SetUp();
        editor = std::make_unique<EditorLayout>(*modulo);
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('WorkshopOrder', 'Consulta', 'Consulta de OS', 'C')");
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('WorkshopOrder', 'Fixo', 'Fixo', 'F')");
        // The rows must be in the table before the list is loaded. Moving the cursor with first()
        // is not enough: VerificaTrocaServico is what makes the editor follow the current row. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(editor->CarregaServicos());
        editor->servicos()->first();
        ASSERT_TRUE(editor->VerificaTrocaServico());
    }

    // A document with each kind of row: two variables, a three-line command, an element with two
    // attributes holding a nested element, a loop with columns, a function.
    void montaDocumento() {
        LayoutDocument &d = editor->documento();
        d.entradas = {{1, "DEALER", "//Header/Dealer", "", "", 1, "N"}, {2, "OS", "//Order", "TYPE=\"A\"", "ID", 2, "S"}};
        d.comandos = {{1, "PRINCIPAL", "select NUMERO, NOME\r\nfrom OS\r\nwhere DEALER = <IN>DEALER</IN>"},
                      {2, "ITENS", "select CODIGO from ITENS where OS = <IN>OS</IN>"}};
        // The second number of a node is its parent's id, 0 at the top, and the number after the
        // value is 1 for a loop. The loop takes its rows from the command of the same name, so
        // renaming either ITENS makes the save fail. Its columns are not checked against the
        // select: QTD is not in the command, yet the document is saved.
        d.nos = {{1, 0, 0, "Order", "", 0, "S", "", {{"id", "<OU>NUMERO</OU>"}, {"tipo", "A"}}, {}},
                 {2, 1, 0, "Nome", "<FT>Maiuscula[<OU>NOME</OU>]</FT>", 0, "N", "sem nome", {}, {}},
                 {3, 1, 1, "ITENS", "", 1, "N", "", {}, {"CODIGO", "QTD"}}};
        // What the document cannot hold: a loop's attributes and an element's columns.
        d.nos[2].atributos = {{"perdido", "1"}};
        d.nos[1].colunas = {"PERDIDA"};
        // The nodes are assigned directly instead of being inserted one by one, so the highest id
        // in use is set by hand. The read-back test expects the same 3.
        d.novoIdSaida = 3;
        d.funcoes = {{1, "Maiuscula(a: string): string;", "function Maiuscula(a: string): string;\r\nbegin\r\n  Result := UpperCase(a);\r\nend;"}};
        // The lists were changed through the reference, so the edit is flagged explicitly; the
        // questions on changing rows and on closing depend on this flag.
        editor->marcaAlterado();
    }

    std::unique_ptr<EditorLayout> editor;
};

TEST_F(EditorFirebird, ASavedDocumentReadBackThroughTheTableGivesTheSameLists) {
    EXPECT_EQ(editor->UltimaConfiguracao(), "WorkshopOrder.Consulta");
    EXPECT_TRUE(editor->configuravel());
    montaDocumento();
    // A copy by value, so the later comparisons use what was handed to the save and not what the
    // editor holds afterwards.
    const LayoutDocument gravado = editor->documento();
    ASSERT_TRUE(editor->GravaConfiguracao());
    EXPECT_EQ(dialogos.textos, QStringList{"I: " + kConfiguracaoAtualizada});
    EXPECT_FALSE(editor->alterado());

    const QString armazenado =
        modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'");
    EXPECT_EQ(armazenado, common::MontaConfiguracao(gravado));
    // A second editor has no document in memory, so what it shows can only have come from the
    // table.
    EditorLayout outro(*modulo);
    ASSERT_TRUE(outro.CarregaServicos());
    outro.servicos()->first();
    outro.VerificaTrocaServico();
    const LayoutDocument lido = outro.documento();
    ASSERT_EQ(lido.entradas.size(), 2);
    EXPECT_EQ(lido.entradas[1].atributos, "TYPE=\"A\"");
    EXPECT_EQ(lido.entradas[1].multiplo, "S");
    ASSERT_EQ(lido.comandos.size(), 2);
    EXPECT_EQ(lido.comandos[0].comando, gravado.comandos[0].comando);
    ASSERT_EQ(lido.nos.size(), 3);
    EXPECT_EQ(lido.nos[0].atributos.size(), 2);
    EXPECT_EQ(lido.nos[0].atributos[0].valor, "<OU>NUMERO</OU>");
    EXPECT_EQ(lido.nos[1].valorCasoNulo, "sem nome");
    EXPECT_EQ(lido.nos[1].obrigatorio, "N");
    EXPECT_EQ(lido.nos[2].colunas, (QStringList{"CODIGO", "QTD"}));
    // The listed losses: a loop's attributes and an element's columns are not kept.
    EXPECT_TRUE(lido.nos[2].atributos.isEmpty());
    EXPECT_TRUE(lido.nos[1].colunas.isEmpty());
    EXPECT_EQ(lido.nos[2].obrigatorio, "N");
    EXPECT_EQ(lido.novoIdSaida, 3);
    ASSERT_EQ(lido.funcoes.size(), 1);
    // The function's name is derived from its text again.
    EXPECT_EQ(lido.funcoes[0].nome, "Maiuscula(a: string): string;");
    EXPECT_EQ(lido.funcoes[0].comando, gravado.funcoes[0].comando);
}

TEST_F(EditorFirebird, AFailedValidationSavesNothing) {
    montaDocumento();
    // Only the case differs from the command ITENS. Loop names are matched exactly, so this loop
    // counts as having no command.
    editor->documento().nos[2].descricao = "itens";
    EXPECT_FALSE(editor->GravaConfiguracao());
    EXPECT_EQ(dialogos.textos, QStringList{"E: " + kGruposSemComando + "\r\n[itens]."});
    // The row was inserted without a CONFIGURACAO, so an empty result means that the refused save
    // wrote nothing. The edit flag stays set and the operator can correct the name and save again.
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'").isEmpty());
    EXPECT_TRUE(editor->alterado());
}

TEST_F(EditorFirebird, UnsavedEditsAreOfferedForSavingWhenAnotherRowBecomesCurrent) {
    montaDocumento();
    // The answer has to be in place before VerificaTrocaServico, which asks the question and acts
    // on it at once. No drops the edits and lets the change of row go on.
    dialogos.resposta = utility::BotaoNao;
    editor->servicos()->next();
    ASSERT_TRUE(editor->VerificaTrocaServico());
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
    EXPECT_EQ(editor->UltimaConfiguracao(), "WorkshopOrder.Fixo");
    EXPECT_TRUE(editor->documento().nos.isEmpty());
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'").isEmpty());

    // Yes saves the document to the row it was read from, not to the new current row.
    editor->servicos()->first();
    editor->VerificaTrocaServico();
    montaDocumento();
    dialogos.textos.clear();
    dialogos.resposta = utility::BotaoSim;
    editor->servicos()->next();
    ASSERT_TRUE(editor->VerificaTrocaServico());
    // The question is the only dialog: a save made from here does not add the
    // kConfiguracaoAtualizada message that a direct save shows.
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
    EXPECT_FALSE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'").isEmpty());
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Fixo'").isEmpty());

    // Closing asks too; without edits nothing is asked.
    dialogos.textos.clear();
    // The save after Yes cleared the edit flag, so closing is allowed without a question.
    EXPECT_TRUE(editor->PodeFechar());
    EXPECT_TRUE(dialogos.textos.isEmpty());
    editor->marcaAlterado();
    dialogos.resposta = utility::BotaoNao;
    // No also allows closing; the edits are given up.
    EXPECT_TRUE(editor->PodeFechar());
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
}

TEST_F(EditorFirebird, ASaveIsRefusedWhenAnotherConnectionChangedTheDocument) {
    montaDocumento();
    std::unique_ptr<client::TdmConexaoQxSZK> segundo = conecta();
    ASSERT_TRUE(segundo);
    // The editor read this row while its document was still empty. The stored text now differs
    // from what was read, and that is what the save has to notice.
    ASSERT_TRUE(segundo->ExecutaDireto(
        "update QXS_CONFIG_OUVEX set CONFIGURACAO = 'do outro operador' where NOME_METODO = 'Consulta'"));
    EXPECT_FALSE(editor->GravaConfiguracao());
    EXPECT_EQ(dialogos.textos, QStringList{"A: " + kAlteradaPorOutro});
    EXPECT_EQ(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'"),
              "do outro operador");
    // The refusal leaves the three nodes and the edit flag as they were, so the operator's work is
    // still in the editor.
    EXPECT_EQ(editor->documento().nos.size(), 3);
    EXPECT_TRUE(editor->alterado());
}

TEST_F(EditorFirebird, TheCommandTestReplacesFunctionCallsAndRunsTheQuery) {
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')");
    montaDocumento();
    // The same call appears twice in different case, once as FT and once as ft, and a call to a
    // second function ends the text. The condition "or 1 = 1" lets the row through whatever the
    // replacement gives.
    editor->documento().comandos.append(
        {3, "TESTE", "select PROCESSO, <FT>Maiuscula['x']</FT> as M from QXS_PROCESSOS where DES_PROCESSO = "
                     "<ft>maiuscula['x']</ft> or 1 = 1 <FT>Outra[1]</FT>"});
    editor->documento().funcoes.append({2, "Outra: string", "function Outra: string;\r\nbegin Result := ''; end;"});
    QStringList chamadas;
    const EditorLayout::TesteComando teste =
        editor->TestaComando(3, [&chamadas](const QString &chamada, const QList<common::FuncaoFonte> &funcoes) {
            chamadas.append(chamada);
            EXPECT_EQ(funcoes.size(), 2);
            // The returned text goes into the command as it is, so the quotes of the SQL literal
            // have to be part of it. An empty result removes the call and leaves the space before
            // it, hence the trailing space in the expected command.
            return chamada.contains("Outra") ? QString() : QStringLiteral("'Ordem'");
        });
    // Three calls in the text give two evaluations: the lower-case repetition is recognised as the
    // same call and receives the result already obtained.
    EXPECT_EQ(chamadas, (QStringList{"<FT>Maiuscula['x']</FT>", "<FT>Outra[1]</FT>"}));
    EXPECT_EQ(teste.comando,
              "select PROCESSO, 'Ordem' as M from QXS_PROCESSOS where DES_PROCESSO = 'Ordem' or 1 = 1 ");
    ASSERT_TRUE(teste.executado);
    ASSERT_EQ(teste.linhas->recordCount(), 1);
    EXPECT_EQ(teste.linhas->field("M").asString(), "Ordem");
    // The test saved the document first.
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'Consulta'")
                    .contains("TESTE"));

    dialogos.textos.clear();
    editor->documento().comandos.append({4, "RUIM", "select NADA from TABELA_QUE_NAO_EXISTE"});
    // The command contains no function call, so an empty callback is enough. The save that comes
    // first shows no message of its own, which leaves the server error as the only dialog.
    const EditorLayout::TesteComando falho = editor->TestaComando(4, {});
    EXPECT_FALSE(falho.executado);
    EXPECT_EQ(dialogos.textos, QStringList{"E: " + kErroExecutarComando});
}

TEST_F(EditorFirebird, LibraryFunctionsAreCopiedIntoTheDocument) {
    // The higher code goes in first, so finding Alfa at index 0 shows that the list is ordered and
    // does not follow insertion.
    executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (2, 'Zeta: string', 'function Zeta: string;')");
    executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (1, 'Alfa: string', 'function Alfa: string;')");
    const QList<EditorLayout::FuncaoBiblioteca> biblioteca = editor->BibliotecaFuncoes();
    ASSERT_EQ(biblioteca.size(), 2);
    EXPECT_EQ(biblioteca[0].nome, "Alfa: string");
    editor->IncluiFuncao(biblioteca[1]);
    ASSERT_EQ(editor->documento().funcoes.size(), 1);
    EXPECT_EQ(editor->documento().funcoes[0].comando, "function Zeta: string;");
    // The name ends in a semicolon although NOME in the library has none: it is taken from the
    // function's text, not from the library's name.
    EXPECT_EQ(editor->documento().funcoes[0].nome, "Zeta: string;");
    EXPECT_TRUE(editor->alterado());
    EXPECT_EQ(dialogos.textos, QStringList{"I: " + kFuncaoIncluida});
}

TEST_F(EditorFirebird, TheFunctionTestAsksForEachParameterInTheCommandTestAndInItsDialogMode) {
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'ORDEM')");
    montaDocumento();
    // Here the quotes stand in the command around the call, so the function must give the bare
    // text. The variable inside the call is not asked for by its own name; the single question is
    // about the function's parameter a.
    editor->documento().comandos.append(
        {3, "TESTE", "select PROCESSO from QXS_PROCESSOS where DES_PROCESSO = '<FT>Maiuscula[<IN>DEALER</IN>]</FT>'"});
    engine::TdmQxCModulos modulos{pasta.file(QStringLiteral("sem.ini"))};
    QStringList perguntas;
    // One answer for each run, in order: "ordem" for the command test and "abc" for the dialog
    // mode. Once they are used up the presenter returns nullopt, so a surplus question does not
    // take from an empty list.
    QStringList respostas{"ordem", "abc"};
    utility::ApresentadorTextoTemporario pedidos{[&](const utility::PedidoTexto &pedido) -> std::optional<QString> {
        perguntas.append(pedido.prompt);
        return respostas.isEmpty() ? std::nullopt : std::optional<QString>(respostas.takeFirst());
    }};
    const EditorLayout::TesteComando teste = editor->TestaComando(3, ResultadoDoTeste(modulos));
    EXPECT_EQ(teste.comando, "select PROCESSO from QXS_PROCESSOS where DES_PROCESSO = 'ORDEM'");
    ASSERT_TRUE(teste.executado) << dialogos.textos.join(u'\n').toStdString();
    // The row holds ORDEM in upper case and the answer was "ordem", so it is found only if the
    // function really ran.
    ASSERT_EQ(teste.linhas->recordCount(), 1);
    EXPECT_EQ(perguntas, QStringList{"Informe o valor do parâmetro <a>"});

    dialogos.textos.clear();
    // With true the result is shown in a dialog as well as returned.
    EXPECT_EQ(TestaFuncaoDocumento(editor->documento().funcoes[0].nome, true, editor->documento().funcoes, modulos),
              "ABC");
    EXPECT_EQ(dialogos.textos, QStringList{"I: Resultado da função:\r\nABC."});
}

TEST(ConfigTxt, WidthsComeFromTheUsersFolderAndANonNumberLineGives265) {
    const QString arquivo = QDir(settings::hiveFolder(settings::Hive::User)).filePath(kConfigTxt);
    // A file left by an earlier run would hide the defaults that the next check expects when there
    // is no file.
    QFile::remove(arquivo);
    const LargurasColunas padrao{300, 200, 150, 120};
    EXPECT_EQ(LeLarguras(padrao), padrao);
    GravaLarguras({310, 210, 160, 130});
    EXPECT_EQ(LeLarguras(padrao), (LargurasColunas{310, 210, 160, 130}));
    QFile escrito(arquivo);
    ASSERT_TRUE(escrito.open(QIODevice::WriteOnly | QIODevice::Truncate));
    escrito.write("400\r\nlargo\r\n");
    escrito.close();
    // Each line is handled separately: 400 is read, "largo" is not a number and gives 265, and the
    // two lines that are absent keep the defaults 150 and 120.
    EXPECT_EQ(LeLarguras(padrao), (LargurasColunas{400, 265, 150, 120}));
}

}  // namespace
}  // namespace qxs::config
