// The layout document's checks before a save: each check failing alone, the first failing check the only
// one reported, the message layout, and the whole-word, exact-case and reserved-character rules.

#include <gtest/gtest.h>

#include "config_layout/valida_configuracao.h"

namespace qxs::config {
namespace {

using common::LayoutDocument;

// A document that passes every check: a variable used by the main command, an output slot selected by it,
// a function called in a command and in a value, and a loop with its command.
LayoutDocument valido() {
    // Every case damages a fresh copy of this document, so it must pass as it stands and any
    // failure comes from the damage alone.
    LayoutDocument d;
    d.entradas = {{1, "DEALER", "//Dealer", "", "", 1, "N"}};
    d.comandos = {{1, "PRINCIPAL", "select A, NOME\r\nfrom T where D = <IN>DEALER</IN> and X = <FT>Soma[1]</FT>"},
                  {2, "ITENS", "select T.CODIGO from ITENS T"}};
    // The call is written "soma" while the function is Soma: function names are matched without
    // regard to case, unlike input variables and loop names.
    common::NoSaida raiz{1, 0, 0, "Order", "<OU>NOME</OU> <FT>soma[2]</FT>", 0, "S", "", {{"id", "1"}}, {}};
    common::NoSaida itens{2, 1, 0, "ITENS", "", 1, "N", "", {}, {"CODIGO"}};
    d.nos = {raiz, itens};
    d.funcoes = {{1, "Soma(a: string): string", "function Soma(a: string): string;\r\nbegin Result := a; end;"}};
    return d;
}

TEST(ValidaConfiguracao, AValidDocumentPassesAndEachCheckFailsAlone) {
    EXPECT_EQ(ValidaConfiguracao(valido()), std::nullopt);

    struct Caso {
        const char *nome;
        std::function<void(LayoutDocument &)> estraga;
        QString texto;
    };
    // The brackets name the item to correct, not the character found: a bad attribute reports its
    // node [Order], a bad column its loop [ITENS], and a bad function its full name with
    // parameters. An unknown variable or function is reported by the name used in the tag, so
    // "Falta[1]" gives [Falta].
    const QList<Caso> casos{
        {"variavel de entrada", [](LayoutDocument &d) { d.comandos[1].comando += " and <IN>LOJA</IN>"; },
         kVariaveisEntrada + "\r\n[LOJA]."},
        {"variavel de entrada em outra caixa", [](LayoutDocument &d) { d.comandos[1].comando += " <IN>dealer</IN>"; },
         kVariaveisEntrada + "\r\n[dealer]."},
        {"variavel de saida", [](LayoutDocument &d) { d.nos[0].valor = "<OU>NOMEX</OU>"; },
         kVariaveisSaida + "\r\n[NOMEX]."},
        {"funcao do comando", [](LayoutDocument &d) { d.comandos[1].comando += " <FT>Falta[1]</FT>"; },
         kFuncoesComando + "\r\n[Falta]."},
        {"loop sem comando", [](LayoutDocument &d) { d.nos[1].descricao = "itens"; }, kGruposSemComando + "\r\n[itens]."},
        {"funcao do valor", [](LayoutDocument &d) { d.nos[0].valor = "<FT>Outra[x]</FT>"; },
         kFuncoesValor + "\r\n[Outra]."},
        {"barra invertida no comando", [](LayoutDocument &d) { d.comandos[1].comando += " where P = 'C:\\x'"; },
         kItensReservados + "\r\n[ITENS]."},
        {"ponto e virgula numa variavel", [](LayoutDocument &d) { d.entradas[0].caminhoXml = "//a;b"; },
         kItensReservados + "\r\n[DEALER]."},
        {"loop ini", [](LayoutDocument &d) { d.entradas.append({2, "#LOOP_INI1", "//x", "", "", 2, "N"}); },
         kItensReservados + "\r\n[#LOOP_INI1]."},
        {"barra no nome do no", [](LayoutDocument &d) { d.nos[0].descricao = "a/b"; }, kItensReservados + "\r\n[a/b]."},
        {"igual no nome do atributo", [](LayoutDocument &d) { d.nos[0].atributos[0].campo = "a=b"; },
         kItensReservados + "\r\n[Order]."},
        {"barra vertical no valor do atributo", [](LayoutDocument &d) { d.nos[0].atributos[0].valor = "a|b"; },
         kItensReservados + "\r\n[Order]."},
        {"barra vertical numa coluna", [](LayoutDocument &d) { d.nos[1].colunas = {"A|B"}; },
         kItensReservados + "\r\n[ITENS]."},
        {"barra invertida numa funcao", [](LayoutDocument &d) { d.funcoes[0].comando += "\r\n// C:\\"; },
         kItensReservados + "\r\n[Soma(a: string): string]."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new copy for each case keeps the damage of one from reaching the next.
        LayoutDocument d = valido();
        caso.estraga(d);
        const std::optional<FalhaValidacao> falha = ValidaConfiguracao(d);
        // A case that wrongly passes ends the whole test here, before the empty optional is read;
        // the trace gives its name.
        ASSERT_TRUE(falha.has_value());
        EXPECT_EQ(falha->texto().toStdString(), caso.texto.toStdString());
    }
}

TEST(ValidaConfiguracao, OnlyTheFirstFailingCheckIsReportedAndRepeatedNamesAreListedTwice) {
    LayoutDocument d = valido();
    // Three checks would fail in this document: unknown input variables, a loop without a command
    // and a slash in a node's name. Only the first is reported, with the names in order of
    // appearance and B listed twice.
    d.comandos[0].comando += " <IN>B</IN> <IN>A</IN> <IN>B</IN>";
    d.nos[1].descricao = "SEM_COMANDO";
    d.nos[0].descricao = "a/b";
    const std::optional<FalhaValidacao> falha = ValidaConfiguracao(d);
    ASSERT_TRUE(falha.has_value());
    EXPECT_EQ(falha->texto(), kVariaveisEntrada + "\r\n[B,A,B].");
}

TEST(ValidaConfiguracao, OutputSlotsAreWholeWordsOfSomeCommand) {
    struct Caso {
        QString comando;
        bool passa;
    };
    // A comma, a dot, a tab, a line break or the end of the text bounds a word, while a letter or
    // an underscore next to the name makes it another word, so "NOME_" does not count. Case is
    // ignored, and the whole command is searched: in the fourth case NOME stands only in the
    // "order by".
    const QList<Caso> casos{
        {"select A, NOME from T", true},
        {"select A,NOME from T", true},
        {"select T.NOME from T", true},
        {"select A,\r\nT.X from T order by\r\nNOME", true},
        {"select nome from T", true},
        {"select\tNOME\nfrom T", true},
        {"select NOMEX from T", false},
        {"select XNOME from T", false},
        {"select A from T -- NOME_", false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.comando.toStdString());
        LayoutDocument d = valido();
        // The new text no longer uses DEALER or Soma. A variable or function that is declared but
        // not used is no failure, so only the output check decides the result.
        d.comandos[0].comando = caso.comando;
        d.nos[0].valor = "<OU>NOME</OU>";
        const std::optional<FalhaValidacao> falha = ValidaConfiguracao(d);
        // The streamed text is evaluated only when the comparison fails, and then the optional
        // holds a value, so reading it is valid.
        if (caso.passa)
            EXPECT_EQ(falha, std::nullopt) << falha->texto().toStdString();
        else
            ASSERT_TRUE(falha.has_value() && falha->mensagem == kVariaveisSaida);
    }
}

TEST(ValidaConfiguracao, FunctionNamesAreCutBeforeTheirParametersOrResultType) {
    // The name ends at the first "(" or ":", whichever comes first, and surrounding spaces are
    // removed. With neither, the whole trimmed text is the name.
    EXPECT_EQ(NomeChamada(" Soma(a, b: string): string"), "Soma");
    EXPECT_EQ(NomeChamada("Hoje: string"), "Hoje");
    EXPECT_EQ(NomeChamada("Simples "), "Simples");
    // In a call the name ends at "[", so the arguments, even with "&&" in them, play no part. The
    // names come in the order of the text.
    EXPECT_EQ(FuncoesChamadas("x <FT>Um[a&&b]</FT> y <FT> Dois [c]</FT>"), (QStringList{"Um", "Dois"}));
}

}  // namespace
}  // namespace qxs::config
