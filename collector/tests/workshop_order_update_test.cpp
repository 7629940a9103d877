// The order update's pieces that need no database: the labour description and MAODEOBRA_PAF as written, and
// the catalogue query of each kind as the query preparation hands it to SQL Server and Oracle.
#include <gtest/gtest.h>

#include "collector/query_preparation.h"
#include "collector/workshop_order_update.h"

namespace qxs::collector {
namespace {

// Fixes the rules of DescricaoServico: blank-only text is written as null, other text in upper
// case with its outer blanks kept, at most 35 long. Each apostrophe counts twice towards that
// limit. The 35-character case with one apostrophe therefore counts 36 and comes out 34 long
// without the apostrophe, while the 34-character case counts 35 and keeps it.
TEST(AtualizacaoOrdemTest, TheLabourDescriptionAsWritten) {
    const struct {
        const char *descricao;
        const char *escrita;  // nullptr: null
    } casos[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"troca de óleo", "TROCA DE ÓLEO"},
        {"  com brancos  ", "  COM BRANCOS  "},
        {"abcdefghijabcdefghijabcdefghijabcde", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE"},   // 35
        {"abcdefghijabcdefghijabcdefghijabcdef", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE"},  // 36: cut
        {"abcdefghijabcdefghijabcdefghi'abcde",
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIABCDE"},  // 35 with an apostrophe: 36
        {"abcdefghijabcdefghijabcdefghi'abcd",
         "ABCDEFGHIJABCDEFGHIJABCDEFGHI'ABCD"},  // 34 with one: 35, kept
        {"ação ''ação", "AÇÃO ''AÇÃO"},
    };
    for (const auto &caso : casos) {
        // Read as UTF-8 so that an accented letter reaches the routine as one character, for both
        // the upper-casing and the length.
        const db::Value escrita = DescricaoServico(QString::fromUtf8(caso.descricao));
        // A null value and an empty string are different results, so a blank description is tested
        // with isNull and not compared with "".
        if (!caso.escrita)
            EXPECT_TRUE(escrita.isNull()) << caso.descricao;
        else
            EXPECT_EQ(escrita, db::Value(caso.escrita)) << caso.descricao;
    }
}

// The code is filled with zeros on the left, and apostrophes are left out of the count: "12'34"
// counts 4, gets 10 zeros and ends 15 characters long. A code of 15 digits passes uncut.
TEST(AtualizacaoOrdemTest, MaoDeObraPafPadsToFourteenCountingNoApostrophes) {
    const struct {
        const char *codigo;
        const char *paf;
    } casos[] = {
        {"1234", "00000000001234"},
        {"", "00000000000000"},
        {"12'34", "000000000012'34"},
        {"12345678901234", "12345678901234"},
        {"123456789012345", "123456789012345"},
    };
    for (const auto &caso : casos) EXPECT_EQ(MaoDeObraPaf(caso.codigo), caso.paf) << caso.codigo;
}

TEST(AtualizacaoOrdemTest, TheColumnCatalogueOfEachKind) {
    // One set of parameters serves both prepared kinds, so the two texts below differ only by the
    // catalogue query and its preparation.
    const db::Params params =
        db::Params().set("TABELA", "ZKB_PARAMETRO").set("COLUNA", "INSERE_SERVICO_DIRETO_OS");
    // For SQL Server the values end up inside the text as quoted literals, each preceded by its
    // parameter's name in a comment.
    const ComandoPreparado sqlServer =
        preparaConsulta(ConsultaColunaExiste(db::DatabaseKind::SqlServer), params, "SQLSERVER", 3,
                        sqltext::ConverterBuild::Colektra);
    EXPECT_EQ(
        sqlServer.sql.toStdString(),
        "select COUNT(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = /*TABELA*/'ZKB_PARAMETRO' and "
        "COLUMN_NAME = /*COLUNA*/'INSERE_SERVICO_DIRETO_OS'");
    // For Oracle the :TABELA and :COLUNA markers stay in the text, and no value appears in it.
    const ComandoPreparado oracle = preparaConsulta(ConsultaColunaExiste(db::DatabaseKind::Oracle), params,
                                                    "ORACLE", 3, sqltext::ConverterBuild::Colektra);
    EXPECT_EQ(oracle.sql.toStdString(),
              "select count(*) from USER_TAB_COLUMNS where TABLE_NAME = :TABELA and COLUMN_NAME = :COLUNA");
    // Firebird's query is checked unprepared, and only for the system table it reads.
    EXPECT_TRUE(ConsultaColunaExiste(db::DatabaseKind::Firebird).contains("RDB$RELATION_FIELDS"));
}

}  // namespace
}  // namespace qxs::collector
