// The script's reader: statements and trigger items out of the file's lines, and an insert split into its
// table, columns and values, with the malformed statements refused.

#include <gtest/gtest.h>

#include "config_script/script_leitor.h"

namespace qxs::config {
namespace {

// Drives the reader over whole scripts held in memory and checks the items it yields, then passes
// the text of an insert to the splitter. `itens` drains a `LeitorScript` until `proximo` returns
// no item, so each test sees the items in file order with their kind, starting line and
// completeness. The splitter works on an item's text as the reader left it, terminator included,
// and throws `ErroScript` when the statement's shape is broken.
QList<ItemScript> itens(const QByteArray &conteudo) {
    LeitorScript leitor(conteudo);
    QList<ItemScript> lidos;
    while (std::optional<ItemScript> item = leitor.proximo()) lidos.append(*item);
    return lidos;
}

TEST(ScriptLeitor, HeadersAreDiscardedStatementsJoinTheirLinesAndTriggerItemsAreMarked) {
    const QByteArray conteudo =
        "[EXCLUI]=S\r\n"
        "[EXPRESSA]=N\r\n"
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)\r\n"
        " values ('OSVAT','Ordem\r\n\r\nde servi\xE7o\nLF');%F$\r\n"
        "\r\n"
        "insert into QXS_WEBSERVICES (CODIGO_WS,NOME_WS)\r\n"
        " values (1,'WS');%F$\r\n"
        "{TRIGGER}CREATE OR ALTER TRIGGER QXS_A FOR QXS_T ACTIVE AFTER INSERT POSITION 0\r\n"
        "AS\r\n"
        "BEGIN END%F$\r\n";
    const QList<ItemScript> lidos = itens(conteudo);
    ASSERT_EQ(lidos.size(), 3);
    EXPECT_EQ(lidos[0].tipo, ItemScript::Tipo::Insercao);
    // Lines are counted from 1 in the whole file, headers included, so the first statement after
    // two headers starts at 3.
    EXPECT_EQ(lidos[0].linha, 3);
    // The text keeps the `%F$` terminator but not the line break after it, and the byte E7 has
    // become ç through code page 1252.
    EXPECT_EQ(lidos[0].texto, QStringLiteral("insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)\r\n"
                                             " values ('OSVAT','Ordem\r\n\r\nde serviço\nLF');%F$"));
    EXPECT_EQ(lidos[1].linha, 8);
    EXPECT_EQ(lidos[2].tipo, ItemScript::Tipo::Gatilho);
    EXPECT_EQ(lidos[2].linha, 10);
    EXPECT_TRUE(lidos[2].texto.endsWith(QStringLiteral("AS\r\nBEGIN END%F$")));
    for (const ItemScript &item : lidos) EXPECT_TRUE(item.completo);

    const Insercao insercao = SeparaInsercao(lidos[0].texto);
    EXPECT_EQ(insercao.tabela, QStringLiteral("QXS_PROCESSOS"));
    EXPECT_EQ(insercao.colunas, (QStringList{"PROCESSO", "DES_PROCESSO"}));
    ASSERT_EQ(insercao.valores.size(), 2);
    EXPECT_EQ(insercao.valores[1].texto, QStringLiteral("Ordem\r\n\r\nde serviço\nLF"));
}

TEST(ScriptLeitor, AFileCutBeforeTheEndOfItsLastStatementGivesAnIncompleteItem) {
    const QList<ItemScript> lidos = itens(
        "insert into QXS_PROCESSOS (PROCESSO)\r\n values ('A');%F$\r\n"
        "insert into QXS_PROCESSOS (PROCESSO)\r\n values ('B'");
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_TRUE(lidos[0].completo);
    // The input ends before any `%F$`, yet the remainder is still returned, so a caller must check
    // `completo` before using an item.
    EXPECT_FALSE(lidos[1].completo);
    EXPECT_EQ(lidos[1].linha, 3);
    EXPECT_TRUE(itens("").isEmpty());
    EXPECT_TRUE(itens("[EXCLUI]=N\r\n[EXPRESSA]=N\r\n").isEmpty());
}

TEST(ScriptLeitor, MalformedStatementsAreRefused) {
    // Each case breaks one part of an otherwise plausible insert; "sem fim da lista", for example,
    // lacks only the semicolon before `%F$`.
    const QList<std::pair<const char *, QString>> casos{
        {"sem insert into", QStringLiteral("update QXS_A set X = 1;%F$")},
        {"sem parenteses", QStringLiteral("insert into QXS_A values 1;%F$")},
        {"sem values", QStringLiteral("insert into QXS_A (X)\r\n select 1 from RDB$DATABASE;%F$")},
        {"sem fim da lista", QStringLiteral("insert into QXS_A (X)\r\n values (1)%F$")},
        {"menos valores", QStringLiteral("insert into QXS_A (X,Y)\r\n values (1);%F$")},
        {"mais valores", QStringLiteral("insert into QXS_A (X)\r\n values (1,2);%F$")},
        {"aspa aberta", QStringLiteral("insert into QXS_A (X,Y)\r\n values ('a,1);%F$")},
        {"sem tabela", QStringLiteral("insert into (X)\r\n values (1);%F$")},
    };
    for (const auto &[nome, instrucao] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_THROW(SeparaInsercao(instrucao), ErroScript);
    }
}

TEST(ScriptLeitor, QuotedValuesMayHoldCommasParenthesesAndLineBreaks) {
    const Insercao insercao = SeparaInsercao(QStringLiteral(
        "insert into QXS_REGISTROS (A,B,C,D)\r\n values ('x, (y)',null,'select 1\r\nfrom T where A in (1,2)',3);%F$"));
    ASSERT_EQ(insercao.valores.size(), 4);
    EXPECT_EQ(insercao.valores[0].texto, QStringLiteral("x, (y)"));
    EXPECT_TRUE(insercao.valores[1].nulo());
    EXPECT_EQ(insercao.valores[2].texto, QStringLiteral("select 1\r\nfrom T where A in (1,2)"));
    // Splitting leaves a number as text; its conversion needs the column's type.
    EXPECT_EQ(insercao.valores[3].texto, QStringLiteral("3"));
}

}  // namespace
}  // namespace qxs::config
