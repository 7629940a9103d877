/*
 * Checks how a command template becomes a statement. ModeloComando::le parses a text whose lines
 * end in a backslash, monta fills it from a ValoresComando, and the tests compare the resulting
 * sql and its params. Values normally leave the text and are bound as :QXS_V1, :QXS_V2 and so on;
 * with literais set they are written into the text instead. The later tests add the enclosing
 * loop's row, function calls, the database kinds and the union of several copies.
 */
#include <gtest/gtest.h>

#include "engine/layout/command_template.h"

namespace qxs::engine::layout {
namespace {

// One row of the table test: the template, the statement expected from it and the values expected
// in its parameters.
struct CasoModelo {
    const char *nome;
    const char *comando;
    const char *sqlEsperado;
    std::vector<QString> valoresEsperados;  // the bound values in order, as text
};

// Request values shared by the first two tests, which hand over the address of this table. They
// cover a quote, an empty value, a number and a text that would change the condition if it were
// pasted into the statement.
QHash<QString, QString> kEntradas = {
    {"COD", "O'Neil"}, {"VAZIO", ""}, {"N", "42"}, {"MAL", "1' or '1'='1"}};

TEST(ModeloComando, ValuesAreBoundAndNeverStatementText) {
    // A literal that holds a slot is replaced as a whole, its quotes included, by one parameter.
    // So '<IN>COD</IN>%' becomes :QXS_V1 bound to O'Neil%, with the quote not doubled. Doubled
    // quotes of the template itself are read as one: '<IN>N</IN>''' binds 42'.
    const CasoModelo casos[] = {
        {"a slot in a literal is one value", "select * from T where A = '<IN>COD</IN>'\\",
         "select * from T where A = :QXS_V1", {"O'Neil"}},
        {"an empty value in a literal stays an empty literal", "where A = '<IN>VAZIO</IN>'\\", "where A = ''", {}},
        {"the suffix inside the literal", "where A = '<IN>COD</IN>#TRATA_SUFIXO#'\\", "where A = :QXS_V1",
         {"O'NeilSUF"}},
        {"a literal with more text", "where A like '<IN>COD</IN>%'\\", "where A like :QXS_V1", {"O'Neil%"}},
        {"a slot outside literals", "where N = <IN>N</IN>\\", "where N = :QXS_V1", {"42"}},
        {"hostile value", "where A = '<IN>MAL</IN>' and B = <IN>MAL</IN>\\", "where A = :QXS_V1 and B = :QXS_V2",
         {"1' or '1'='1", "1' or '1'='1"}},
        {"quoted literals without slots and doubled quotes stay", "where A = 'it''s <x>' and B = '<IN>N</IN>'''\\",
         "where A = 'it''s <x>' and B = :QXS_V1", {"42'"}},
        {"a quote inside a comment does not count",
         "select A -- it's\\from T /* don't */ where A = '<IN>N</IN>'\\",
         "select A -- it's\r\nfrom T /* don't */ where A = :QXS_V1", {"42"}},
        {"slots in comments stay text", "select 1 /* <IN>N</IN> */ from T\\", "select 1 /* <IN>N</IN> */ from T", {}},
        {"an unknown variable stays as written", "where A = <IN>X</IN>\\", "where A = <IN>X</IN>", {}},
        {"lines joined by CR LF", "select A\\from T\\", "select A\r\nfrom T", {}},
    };
    for (const CasoModelo &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ValoresComando valores;
        valores.entradas = &kEntradas;
        valores.sufixo = "SUF";
        // Numbers the parameters. It starts again at 0 for each case, so the first bound name is
        // :QXS_V1.
        int contador = 0;
        const ComandoMontado c = ModeloComando::le(QString::fromUtf8(caso.comando)).monta(valores, contador);
        EXPECT_EQ(c.sql, QString::fromUtf8(caso.sqlEsperado));
        // Has to stop the case on a mismatch, because the loop below indexes the parameters by the
        // expected count.
        ASSERT_EQ(c.params.items().size(), caso.valoresEsperados.size());
        for (std::size_t i = 0; i < caso.valoresEsperados.size(); ++i)
            EXPECT_EQ(c.params.items()[i].value.toString(), caso.valoresEsperados[i]);
    }
}

TEST(ModeloComando, LoopValuesKeepTheirTypeAndFunctionsGiveStatementText) {
    // Each column has a name, a typed value and a display text. NOME holds "&&", the text that
    // also separates the arguments of a call, to show that a value cannot split an argument in
    // two.
    LacoEnvolvente laco{"PRINCIPAL|S", {{"PRECO", db::Decimal{150, 1}, "15"}, {"NOME", "A&&B", "A&&B"}}};
    QStringList chamadas;
    ValoresComando valores;
    valores.entradas = &kEntradas;
    valores.laco = &laco;
    // Records each call as it is handed over and gives back a text with quotes, so the test can
    // see whether the result lands in the statement or in a bound value.
    valores.chamaFuncao = [&](const QString &chamada) {
        chamadas << chamada;
        return QStringLiteral("upper('x')");
    };
    int contador = 0;
    const ComandoMontado c =
        ModeloComando::le("select <FT>F[<IN>COD</IN>&&<#principal|s:nome#>]</FT> from T where P = <#PRINCIPAL|S:PRECO#> "
                          "and N = '<#PRINCIPAL|S:NOME#>-<FT>G[]</FT>' and O = <#OUTRO|N:X#>\\")
            .monta(valores, contador);
    EXPECT_EQ(c.sql, "select upper('x') from T where P = :QXS_V1 and N = :QXS_V2 and O = <#OUTRO|N:X#>");
    ASSERT_EQ(c.params.items().size(), 2u);
    // A slot outside a literal binds the typed value and not its display text "15".
    EXPECT_EQ(c.params.items()[0].value.type(), db::Value::Type::Decimal);
    EXPECT_EQ(c.params.items()[1].value.toString(), "A&&B-upper('x')");
    ASSERT_EQ(chamadas.size(), 2);
    // The request value with its quote doubled and the marker; the syntax of a value held as stand-ins.
    EXPECT_TRUE(chamadas[0].startsWith("<FT>F[O''Neil$!@!$&&A"));
    // mid(4) skips the opening "<FT>".
    EXPECT_FALSE(chamadas[0].mid(4).contains("A&&B"));
    EXPECT_EQ(chamadas[1], "<FT>G[]</FT>");
}

TEST(ModeloComando, LiteralLoopValuesAreWrittenAsTheDatabaseKindReadsThem) {
    // The fourth argument of fromHms leaves no trace in either expected text, as both stop at the
    // seconds.
    const db::Timestamp quando{QDate(2024, 3, 5), db::TimeOfDay::fromHms(14, 7, 9, 1230)};
    LacoEnvolvente laco{"PRINCIPAL|S",
                        {{"QUANDO", quando, "05/03/2024 14:07:09"},
                         {"DIA", QDate(2024, 3, 5), "05/03/2024"},
                         {"QTD", db::Decimal{15, 1}, "1,5"},
                         {"TAXA", 0.25, "0,25"},
                         {"NOME", "Ana", "Ana"}}};
    // Built from the typed values: Decimal{15, 1} is written 1.5, also when the slot is only part
    // of a literal, as in 'x 1.5'.
    const QString firebird =
        "where Q = '2024-03-05 14:07:09' and D = '2024-03-05' and N = '1.5' and T = '0.25' "
        "and A = 'Ana' and S = 'x 1.5'";
    // Takes the display texts of the row unchanged, decimal commas included.
    const QString exibicao =
        "where Q = '05/03/2024 14:07:09' and D = '05/03/2024' and N = '1,5' and T = '0,25' "
        "and A = 'Ana' and S = 'x 1,5'";
    // The empty kind and INFORMIX show the fallback to the Firebird form, and "oracle" that the
    // case of the name does not matter.
    const struct {
        const char *tipo;
        QString sql;
    } casos[] = {
        {"INTERBASE", firebird}, {"FIREBIRD", firebird}, {"", firebird},          {"INFORMIX", firebird},
        {"oracle", exibicao},    {"OR", exibicao},       {"SQLSERVER", exibicao},
    };
    for (const auto &caso : casos) {
        ValoresComando valores;
        valores.laco = &laco;
        // Switches from bound parameters to values written as quoted literals, numbers included.
        valores.literais = true;
        valores.forma = FormaValoresDoBanco(caso.tipo);
        int contador = 0;
        const ComandoMontado c =
            ModeloComando::le(
                "where Q = <#PRINCIPAL|S:QUANDO#> and D = <#PRINCIPAL|S:DIA#> and N = "
                "<#PRINCIPAL|S:QTD#> and T = <#PRINCIPAL|S:TAXA#> and A = <#PRINCIPAL|S:NOME#> "
                "and S = 'x <#PRINCIPAL|S:QTD#>'\\")
                .monta(valores, contador);
        EXPECT_EQ(c.sql, caso.sql) << caso.tipo;
    }
}

TEST(ModeloComando, TheUnionHasOneFilledCopyPerValueSet) {
    // One counter runs through all the copies, so the parameter names stay distinct across the
    // union: A, B and C become :QXS_V1 to :QXS_V3.
    const QList<QHash<QString, QString>> copias = {{{"K", "A"}}, {{"K", "B"}}, {{"K", "C"}}};
    const ComandoMontado c = montaUniao(ModeloComando::le("select '<IN>K</IN>' K from T\\"), copias, {});
    EXPECT_EQ(c.sql, "select :QXS_V1 K from T union select :QXS_V2 K from T union select :QXS_V3 K from T");
    ASSERT_EQ(c.params.items().size(), 3u);
    EXPECT_EQ(c.params.items()[2].value.toString(), "C");
}

}  // namespace
}  // namespace qxs::engine::layout
