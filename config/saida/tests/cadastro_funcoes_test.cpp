// The function library's rules as tables: line ends, the name from the first line, the header's parameters
// and the call text.

#include <gtest/gtest.h>

#include "common/layout_document.h"
#include "config/cadastro_funcoes.h"
#include "qstring_printer.h"

namespace qxs::config {
namespace {

// The text is first brought to stored form, then the name is read from it. Bare LF, bare CR and
// existing CR LF must all end up as one CR LF, without doubling a pair that is already there.
// Leading blanks and the keyword in any of the listed cases are left out of the name, but the
// stored text keeps both.
TEST(CadastroFuncoes, TheNameComesFromTheFirstLineWhateverItsLineEnds) {
    const struct {
        const char *texto;
        const char *armazenado;
        const char *nome;
    } casos[] = {
        {"function Soma(a, b: string): string;\r\nbegin\r\nend;",
         "function Soma(a, b: string): string;\r\nbegin\r\nend;", "Soma(a, b: string): string;"},
        {"function Hoje: string;", "function Hoje: string;", "Hoje: string;"},
        {"function Hoje: string;\nbegin\nend;", "function Hoje: string;\r\nbegin\r\nend;", "Hoje: string;"},
        {"FUNCTION Dia(x: string): string;\rbegin", "FUNCTION Dia(x: string): string;\r\nbegin",
         "Dia(x: string): string;"},
        {"  Function F: string;\n\n", "  Function F: string;\r\n\r\n", "F: string;"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.texto);
        const QString armazenado = quebrasCrLf(QString::fromUtf8(caso.texto));
        EXPECT_EQ(armazenado, QString::fromUtf8(caso.armazenado));
        // The name is taken from the normalized text, not from caso.texto, so reading it depends
        // on quebrasCrLf having run first.
        EXPECT_EQ(common::FuncaoNome(armazenado), QString::fromUtf8(caso.nome));
    }
}

TEST(CadastroFuncoes, TheHeaderGivesTheNameAndTheParametersInOrder) {
    const struct {
        const char *cabecalho;
        const char *nome;
        // Tells an empty list from no list: "Vazio(): string;" has a list holding one empty
        // parameter, while "Hoje: string;" has no list and no parameters.
        bool lista;
        QStringList parametros;
    } casos[] = {
        {"Hoje: string;", "Hoje", false, {}},
        {"F(a, b: string; c: integer): string;", "F", true, {"a", "b", "c"}},
        {"  G ( x : string ) : string;", "G", true, {"x"}},
        {"Vazio(): string;", "Vazio", true, {""}},
        {"Soma(a,b,c: string;d:integer): string;", "Soma", true, {"a", "b", "c", "d"}},
        {"SemTipo", "SemTipo", false, {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.cabecalho);
        const CabecalhoFuncao lido = leCabecalho(QString::fromUtf8(caso.cabecalho));
        EXPECT_EQ(lido.nome, QString::fromUtf8(caso.nome));
        EXPECT_EQ(lido.temLista, caso.lista);
        EXPECT_EQ(lido.parametros, caso.parametros);
    }
    // Arguments are joined with && inside the brackets. No argument and one empty argument give
    // the same text, so the difference that temLista keeps is lost in the call.
    EXPECT_EQ(chamadaFuncao("F", {"1", "2", "3"}), "<FT>F[1&&2&&3]</FT>");
    EXPECT_EQ(chamadaFuncao("Hoje", {}), "<FT>Hoje[]</FT>");
    EXPECT_EQ(chamadaFuncao("Vazio", {""}), "<FT>Vazio[]</FT>");
}

}  // namespace
}  // namespace qxs::config
