// The function library form's logic against the application server and the real interpreter: codes, names
// and line ends at save, refused writes and texts with "\" reported, and the function test with scripted
// answers (parameters asked in order, one function calling another, compile and run errors).

#include "config/cadastro_funcoes.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

// Drives the form's logic with a scripted user: dialogs are recorded, questions are recorded and
// answered from respostas in order. The members are built from top to bottom, so modulos has to
// stand before logica, which is constructed with it.
class CadastroFuncoes : public services::testing::Envio {
protected:
    // Only the text is given; code and name are filled in while the row is posted. CarregaFuncoes
    // must have run, as it is the source of cdsFuncoes.
    void novaFuncao(const QString &texto) {
        dataset::ClientDataSet &cds = *logica.cdsFuncoes;
        cds.append();
        cds.field("COMANDO").setAsString(texto);
        cds.post();
    }
    void vaiPara(const QString &nome) {
        // A fatal failure here leaves this helper only, so the calling test goes on with whatever
        // row was current.
        ASSERT_TRUE(logica.cdsFuncoes->locate("NOME", db::Value(nome))) << nome.toStdString();
    }

    engine::TdmQxCModulos modulos{servidor.pasta().file("sem.ini")};
    CadastroFuncoesLogica logica{conexao, modulos};
    QStringList dialogos;
    QStringList perguntas;
    QStringList respostas;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.padrao;
    }};
    utility::ApresentadorTextoTemporario apresentadorTexto{
        [this](const utility::PedidoTexto &pedido) -> std::optional<QString> {
            perguntas << pedido.titulo + ": " + pedido.prompt;
            // A question without a scripted answer fails the test instead of waiting, and is
            // answered as cancelled.
            if (respostas.isEmpty()) {
                ADD_FAILURE() << "pergunta inesperada: " << pedido.prompt.toStdString();
                return std::nullopt;
            }
            return respostas.takeFirst();
        }};
};

TEST_F(CadastroFuncoes, SavingGivesCodesAndNamesAndStoresCrLf) {
    ASSERT_TRUE(logica.CarregaFuncoes());
    EXPECT_EQ(logica.ProximoCodigoFuncao(), 1);
    novaFuncao("function Hoje: string;\nbegin\n  Result := 'hoje';\nend;");
    novaFuncao("function Um: string;");
    // Inserted behind the form's back, so the next function must get 8: the code follows the
    // highest one in the table, not the last one given by the form.
    executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (7, 'X', 'function X: string;')");
    novaFuncao("function Dobro(a: string): string;\r\nbegin\r\n  Result := a + a;\r\nend;");
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
    // The name is the first line without the word "function", with parameters, result type and
    // semicolon kept.
    EXPECT_EQ(linhas("select CODIGO, NOME from QXS_FUNCAO order by CODIGO"),
              (QStringList{"1|Hoje: string;", "2|Um: string;", "7|X", "8|Dobro(a: string): string;"}));
    // The text went in with bare line feeds and is stored with CR LF. The third function already
    // had CR LF.
    EXPECT_EQ(linhas("select COMANDO from QXS_FUNCAO where CODIGO = 1"),
              QStringList{"function Hoje: string;\r\nbegin\r\n  Result := 'hoje';\r\nend;"});
    // An existing code stays when the row is saved again.
    vaiPara("Um: string;");
    logica.cdsFuncoes->edit();
    // A changed first line renames the row, while its code stays 2.
    logica.cdsFuncoes->field("COMANDO").setAsString("function Dois: string;");
    logica.cdsFuncoes->post();
    EXPECT_EQ(linhas("select CODIGO, NOME from QXS_FUNCAO where CODIGO = 2"), QStringList{"2|Dois: string;"});
}

TEST_F(CadastroFuncoes, ABackslashAndARefusedWriteAreReported) {
    ASSERT_TRUE(logica.CarregaFuncoes());
    dataset::ClientDataSet &cds = *logica.cdsFuncoes;
    cds.append();
    cds.field("COMANDO").setAsString("function Barra: string;\nbegin Result := 'a\\b'; end;");
    // A backslash stops the post itself with an exception, so the row is still open and has to be
    // cancelled before the next part.
    EXPECT_THROW(cds.post(), std::exception);
    EXPECT_EQ(dialogos, QStringList{kErroBarraNaFuncao});
    cds.cancel();
    EXPECT_EQ(linhas("select count(*) from QXS_FUNCAO"), QStringList{"0"});

    dialogos.clear();
    executa("create exception QXS_TESTE_RECUSA 'funcoes travadas'");
    // Makes the server refuse inserts with a known text, which the dialog must then carry.
    executa(
        "create trigger QXS_TESTE_TRAVA for QXS_FUNCAO before insert or delete as begin exception "
        "QXS_TESTE_RECUSA; end");
    // Unlike the backslash case, this post does not throw: the server's refusal only shows a
    // dialog, and the row stays in the dataset as one pending change.
    novaFuncao("function Nova: string;");
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao gravar registro. ")) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("funcoes travadas"));
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_EQ(linhas("select count(*) from QXS_FUNCAO"), QStringList{"0"});
}

TEST_F(CadastroFuncoes, TheTestAsksForEachParameterAndShowsTheResult) {
    ASSERT_TRUE(logica.CarregaFuncoes());
    // Two names share one type here, so "a, b: string; c: integer" must lead to three questions
    // and not two.
    novaFuncao(
        "function Junta(a, b: string; c: integer): string;\nbegin\n  Result := a + '-' + b + '-' + "
        "IntToStr(c);\nend;");
    // Has no parameters and calls the function above, so it works only if the whole library is
    // compiled and not just the current row.
    novaFuncao("function Hoje: string;\nbegin\n  Result := Junta('x', 'y', 3);\nend;");
    novaFuncao("function Vazio(): string;\nbegin\n  Result := 'nada';\nend;");

    vaiPara("Junta(a, b: string; c: integer): string;");
    respostas = {"1", "2", "3"};
    // The answers 1, 2 and 3 come back joined in the same order. The third reaches an integer
    // parameter although it was typed as text.
    EXPECT_EQ(logica.btnValidaCodigoClick(), "1-2-3");
    EXPECT_EQ(perguntas, (QStringList{"Atenção: Informe o valor do parâmetro <a>",
                                      "Atenção: Informe o valor do parâmetro <b>",
                                      "Atenção: Informe o valor do parâmetro <c>"}));
    EXPECT_EQ(dialogos, QStringList{"Resultado da função:\r\n1-2-3."});

    // One function calling another, without any question.
    perguntas.clear();
    dialogos.clear();
    vaiPara("Hoje: string;");
    EXPECT_EQ(logica.btnValidaCodigoClick(), "x-y-3");
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(dialogos, QStringList{"Resultado da função:\r\nx-y-3."});

    // "()" asks once, for an empty name.
    dialogos.clear();
    vaiPara("Vazio(): string;");
    // One empty answer is needed even though the function takes no parameter; without it the
    // question would fail the test.
    respostas = {""};
    EXPECT_EQ(logica.btnValidaCodigoClick(), "nada");
    EXPECT_EQ(perguntas.last(), "Atenção: Informe o valor do parâmetro <>");

    // A value that would change the call is refused.
    dialogos.clear();
    vaiPara("Junta(a, b: string; c: integer): string;");
    // One answer is enough for three parameters: the value is refused before the second question,
    // which would otherwise find the list empty and fail the test.
    respostas = {"1&&2"};
    EXPECT_EQ(logica.btnValidaCodigoClick(), "");
    EXPECT_EQ(dialogos, QStringList{kErroValorDaChamada});
}

TEST_F(CadastroFuncoes, CompileAndRunErrorsShowAsErrorsWithTheirText) {
    ASSERT_TRUE(logica.CarregaFuncoes());
    // Compiles, but StrToInt fails on "abc", so this error appears only when the function runs.
    novaFuncao("function Falha(a: string): string;\nbegin\n  Result := IntToStr(StrToInt(a));\nend;");
    vaiPara("Falha(a: string): string;");
    respostas = {"abc"};
    EXPECT_EQ(logica.btnValidaCodigoClick(), "");
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_FALSE(dialogos[0].startsWith("Resultado")) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("abc")) << dialogos[0].toStdString();

    dialogos.clear();
    // Does not compile, but lies in another row than the one tested next.
    novaFuncao("function Quebrada: string;\nbegin\n  Result := ;\nend;");
    vaiPara("Falha(a: string): string;");
    // Falha ran before, yet the broken neighbour stops it now. No answer is left in respostas, so
    // the compile error must also come before any question is asked.
    EXPECT_EQ(logica.btnValidaCodigoClick(), "");
    ASSERT_EQ(dialogos.size(), 1);
    // A compile error is recognised by its position, given as line and column, where the run error
    // above carried the offending value.
    EXPECT_TRUE(dialogos[0].startsWith("Linha ")) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("coluna")) << dialogos[0].toStdString();
}

}  // namespace
}  // namespace qxs::config
