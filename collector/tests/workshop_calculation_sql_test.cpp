// The pricing queries of Calculate prepared for SQL Server and Oracle, as text: the codes one value each, the
// catalogue's price read from the branch's price table.
#include <gtest/gtest.h>

#include "collector/workshop_calculation.h"

namespace qxs::collector {
namespace {

// Prepares a query the way the program would, with branch 3 fixed for the file. ConsultaCatalogo
// is given no branch, so the 3 in kTabelaPreco's "PPZ.REVENDA = 3" has to come from here; change
// one and the other must follow.
ComandoPreparado prepara(const ComandoPreparado &c, const char *tipo) {
    return preparaConsulta(c.sql, c.params, tipo, 3, sqltext::ConverterBuild::Colektra);
}

// Compared character by character, so the runs of blanks count, as do the ones at both ends. The
// coalesce falls back to the item's own PRECO_PUBLICO_ATUAL when the price table has no row for
// it. Both databases get this same text.
const QString kTabelaPreco = QStringLiteral(
    " coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join "
    "PEC_PARAMETRO "
    "PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 3"
    "                       and PPZ.PRECO_PUBLICO_ATUAL = ZZY.TABELA)           where ZZY.EMPRESA      = "
    "PEC_ITEM_ESTOQUE.EMPRESA             and ZZY.ITEM_ESTOQUE = PEC_ITEM_ESTOQUE.ITEM_ESTOQUE),"
    "PEC_ITEM_ESTOQUE.PRECO_PUBLICO_ATUAL) ");

TEST(ConsultasCalculoTest, TheCatalogueForSqlServerAndOracle) {
    // The apostrophes in the model and in the second part code are there for the quoting below,
    // the leading zero of the labour code to see that it survives.
    const ComandoPreparado catalogo = ConsultaCatalogo(1, "MS'1", {"4711-B", "47'12-B"}, {"0123456"});
    // %2 stands in both halves of the union, so one company value fills two places.
    const QString partes =
        "select ITEM_ESTOQUE_PUB COD_ITEM,%1 PRECO, 0 DESCONTO, 'P' TIPO from PEC_ITEM_ESTOQUE where EMPRESA "
        "= "
        "%2 and ITEM_ESTOQUE_PUB in (%3, %4) union select MAODEOBRA COD_ITEM, VAL_SERVICO_UNITARIO PRECO, 0 "
        "DESCONTO, 'S' TIPO from OFI_SERVICO where EMPRESA = %2 and MODELO_SERVICO = %5 and MAODEOBRA in "
        "(%6)";
    const ComandoPreparado sqlServer = prepara(catalogo, "SQLSERVER");
    // SQL Server gets each value written into the text behind a comment with its parameter's name.
    // Quotes are doubled, MS'1 becoming 'MS''1', and the labour code goes in as bare digits with
    // its zero kept.
    EXPECT_EQ(sqlServer.sql.toStdString(),
              partes
                  .arg(kTabelaPreco, "/*EMPRESA*/1", "/*PECA0*/'4711-B'", "/*PECA1*/'47''12-B'",
                       "/*MODELO_SERVICO*/'MS''1'", "/*SERVICO0*/0123456")
                  .toStdString());
    // With the values in the text, nothing is left to bind.
    EXPECT_TRUE(sqlServer.params.isEmpty());
    const ComandoPreparado oracle = prepara(catalogo, "ORACLE");
    EXPECT_EQ(oracle.sql.toStdString(),
              partes.arg(kTabelaPreco, ":EMPRESA", ":PECA0", ":PECA1", ":MODELO_SERVICO", ":SERVICO0")
                  .toStdString());
    // Company, two parts, model and one labour code make five; EMPRESA is used twice in the text
    // but bound once.
    EXPECT_EQ(oracle.params.items().size(), 5u);

    // Without a service model the labour is left out; without codes there is no statement.
    EXPECT_FALSE(ConsultaCatalogo(1, "", {"4711-B"}, {"0123456"}).sql.contains("OFI_SERVICO"));
    // The empty model already drops the labour half, so a labour code alone leaves nothing to
    // select.
    EXPECT_TRUE(ConsultaCatalogo(1, "", {}, {"0123456"}).sql.isEmpty());
    EXPECT_TRUE(ConsultaCatalogo(1, "MS", {}, {}).sql.isEmpty());
}

TEST(ConsultasCalculoTest, TheOrdersRequestedItemsForSqlServerAndOracle) {
    // Company 1, branch 3, contact 900, as the expected texts below show. Here the branch is an
    // argument of the query itself.
    const ComandoPreparado ordem = ConsultaOrdem(1, 3, 900);
    // SQL Server's converter puts the join conditions in parentheses.
    const QString texto =
        "select E.ITEM_ESTOQUE_PUB COD_ITEM, S.VAL_UNITARIO PRECO, S.VAL_DESCONTO DESCONTO, 'P' TIPO from "
        "OFI_PECA_SOLICITADA S inner join PEC_ITEM_ESTOQUE E on %4E.EMPRESA = S.EMPRESA and E.ITEM_ESTOQUE = "
        "S.ITEM_ESTOQUE%5 where S.EMPRESA = %1 and S.REVENDA = %2 and S.CONTATO = %3 union select "
        "V.MAODEOBRA "
        "COD_ITEM, S.VAL_UNITARIO PRECO, S.VAL_DESCONTO DESCONTO, 'S' TIPO from OFI_SERVICO_SOLICITADO S "
        "inner "
        "join OFI_SERVICO V on %4V.EMPRESA = S.EMPRESA and V.SERVICO = S.SERVICO%5 where S.EMPRESA = %1 and "
        "S.REVENDA = %2 and S.CONTATO = %3";
    EXPECT_EQ(prepara(ordem, "SQLSERVER").sql.toStdString(),
              texto.arg("/*EMPRESA*/1", "/*REVENDA*/3", "/*CONTATO*/900", "(", ")").toStdString());
    // Oracle keeps the join condition bare, so %4 and %5 are filled with nothing.
    EXPECT_EQ(prepara(ordem, "ORACLE").sql.toStdString(),
              texto.arg(":EMPRESA", ":REVENDA", ":CONTATO", "", "").toStdString());
}

}  // namespace
}  // namespace qxs::collector
