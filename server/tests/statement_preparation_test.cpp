// Statement preparation before a data set opens, for every database kind.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "server/statement_preparation.h"
#include "sqltext/database_sections.h"

namespace qxs::server {
namespace {

// One row of the table: the inputs of the call and the text it must give. parametrosFicam is true
// where the prepared command must hold as many parameters as it was given, and false where it must
// hold none because the values went into the text as literals.
struct Caso {
    const char *nome;
    QString kind;
    QString texto;
    db::Params parametros;
    QString esperado;
    bool parametrosFicam;  // the values stay bound
};

db::Params processo(const db::Value &valor) {
    return db::Params().set("PROCESSO", valor);
}

// The second SELECT decides what SQL Server does with the text: :PROCESSO is replaced by a
// literal. Under ORACLE the same text comes back unchanged, with its parameter still bound.
const QString kAninhada =
    "select R.PROCESSO from QXS_REGISTROS R where R.PROCESSO in (select P.PROCESSO from QXS_PROCESSOS P "
    "where P.PROCESSO = :PROCESSO)";
// Holds one block for each of two kinds. ORACLE keeps the ROWNUM condition without its markers and
// loses the other block, while both Firebird spellings give the text back with the markers still
// in it.
const QString kSecoes =
    "select PROCESSO from QXS_PROCESSOS {ORACLE}where ROWNUM < 2{/ORACLE}{SQLSERVER}where PROCESSO > "
    "''{/SQLSERVER}";

TEST(StatementPreparation, TableForEveryKind) {
    const Caso casos[] = {
        {"firebird keeps the text, markers included, and binds", "INTERBASE", kSecoes, processo("X"), kSecoes,
         true},
        {"firebird spelled FIREBIRD: the same", "FIREBIRD", kSecoes, {}, kSecoes, true},
        {"oracle keeps its block and drops the SQL Server block",
         "ORACLE",
         kSecoes,
         {},
         "select PROCESSO from QXS_PROCESSOS where ROWNUM < 2",
         true},
        {"oracle drops a WHERE clause written for SQL Server", "ORACLE",
         "select * from QXS_LOG {SQLSERVER}where NUMERO_DN = :DN{/SQLSERVER}", db::Params().set("DN", "1"),
         "select * from QXS_LOG ", true},
        {"oracle with a nested query keeps its parameters bound", "ORACLE", kAninhada, processo("OSVAT"),
         kAninhada, true},
        {"sql server: a parameter followed by a blank keeps the blank", "SQLSERVER",
         "select 1 from A where B in (select B from C where P = :PROCESSO order by 1)", processo("OSVAT"),
         "select 1 from A where B in (select B from C where P = /*PROCESSO*/'OSVAT' order by 1)", false},
        {"sql server: nested query inlines the value", "SQLSERVER", kAninhada, processo("OSVAT"),
         "select R.PROCESSO from QXS_REGISTROS R where R.PROCESSO in (select P.PROCESSO from QXS_PROCESSOS P "
         "where P.PROCESSO = /*PROCESSO*/'OSVAT')",
         false},
        {"sql server: another value replaces the literal", "SQLSERVER", kAninhada, processo("PMBAT"),
         "select R.PROCESSO from QXS_REGISTROS R where R.PROCESSO in (select P.PROCESSO from QXS_PROCESSOS P "
         "where P.PROCESSO = /*PROCESSO*/'PMBAT')",
         false},
        {"sql server: quotes doubled", "SQLSERVER",
         "select NOME from A where X in (select X from B where NOME = :NOME)",
         db::Params().set("NOME", "D'AVILA"),
         "select NOME from A where X in (select X from B where NOME = /*NOME*/'D''AVILA')", false},
        {"sql server: followed by a comma and by ||", "SQLSERVER",
         "select :A, (select 1 from B where C = :A) from D where E = :B || 'x'",
         db::Params().set("A", "1").set("B", "2"),
         "select /*A*/'1', (select 1 from B where C = /*A*/'1') from D where E = "
         "cast(/*B*/'2' as varchar(1000))+cast('x' as varchar(1000))",
         false},
        {"sql server: null and empty values are NULL", "SQLSERVER",
         "select 1 from A where B in (select B from C where D = :D and E = :E)",
         db::Params().set("D", db::Value()).set("E", ""),
         "select 1 from A where B in (select B from C where D = /*D*/NULL and E = /*E*/NULL)", false},
        {"sql server: names in literals and comments are not parameters", "SQLSERVER",
         "select ':P' from A where B in (select B from C where D = :P) -- :P\n/* :P */",
         db::Params().set("P", "v"),
         "select ':P' from A where B in (select B from C where D = /*P*/'v') -- :P /* :P */", false},
        {"sql server: a longer name is another parameter", "SQLSERVER",
         "select 1 from A where B in (select B from C where D = :PROC and E = :PROCESSO)",
         db::Params().set("PROCESSO", "X"),
         "select 1 from A where B in (select B from C where D = :PROC and E = /*PROCESSO*/'X')", false},
        {"sql server: numbers and dates as quoted literals", "SQLSERVER",
         "select 1 from A where B in (select B from C where N = :N and D = :D)",
         db::Params().set("N", 42).set("D", QDate(2024, 1, 5)),
         "select 1 from A where B in (select B from C where N = /*N*/'42' and D = /*D*/'05-01-2024')", false},
        {"sql server: without a nested query the parameters stay bound, sections resolved", "SQLSERVER",
         "select PROCESSO from QXS_PROCESSOS where PROCESSO = :PROCESSO {ORACLE}and ROWNUM < 2{/ORACLE}",
         processo("OSVAT"), "select PROCESSO from QXS_PROCESSOS where PROCESSO = :PROCESSO", true},
        {"sql server: line feeds become blanks",
         "SQLSERVER",
         "select 1\nfrom A",
         {},
         "select 1 from A",
         true},
        {"sql server: SELECTED is not a second SELECT", "SQLSERVER", "select SELECTED from A where B = :B",
         db::Params().set("B", "1"), "select SELECTED from A where B = :B", true},
    };
    // EXPECT checks let the loop go on after a mismatch, so one run reports every failing row,
    // each by its nome.
    for (const Caso &caso : casos) {
        const ComandoPreparado p = preparaComando(caso.texto, caso.parametros, caso.kind);
        EXPECT_EQ(p.texto, caso.esperado) << caso.nome;
        // The number of parameters is compared, not their names or values: a row with one value
        // expects 1 when it stays bound and 0 when it is inlined.
        EXPECT_EQ(p.parametros.items().size(), caso.parametrosFicam ? caso.parametros.items().size() : 0u)
            << caso.nome;
    }
}

TEST(StatementPreparation, SqlServerTextIsConvertedBeforeValuesGoIn) {
    // The converter turns "||" into "+", but never touches the value, which holds "||" too.
    const ComandoPreparado p =
        preparaComando("select A || B from T where C in (select C from U where D = :D)",
                       db::Params().set("D", "x||y"), "SQLSERVER");
    EXPECT_TRUE(p.texto.contains("/*D*/'x||y'")) << p.texto.toStdString();
    // Proves that the conversion ran at all; the check above would also hold for a text that was
    // never converted.
    EXPECT_FALSE(p.texto.contains("A || B")) << p.texto.toStdString();
}

TEST(StatementPreparation, RefusesValuesWithNulAndUnclosedSections) {
    // The nested query makes SQL Server write the value into the text, and a NUL there is refused
    // with an exception. The QChar is appended separately because a NUL inside the C string
    // literal would end the QString at that point.
    EXPECT_THROW(preparaComando("select 1 from A where B in (select B from C where D = :D)",
                                db::Params().set("D", QString("a") + QChar(u'\0')), "SQLSERVER"),
                 ValorInvalidoError);
    // The open block belongs to SQLSERVER while the kind is ORACLE: even a block that would be
    // dropped must be closed.
    EXPECT_THROW(preparaComando("select 1 {SQLSERVER}from A", {}, "ORACLE"), sqltext::UnclosedSectionError);
}

TEST(StatementPreparation, NestedQueryDetection) {
    // The two SELECTs differ in case, so the search must ignore case.
    EXPECT_TRUE(temConsultaAninhada("select a from (SELECT b from c)"));
    EXPECT_FALSE(temConsultaAninhada("select a from b"));
    // preselect ends with the keyword and selects begins with it, so a match needs a word boundary
    // on both sides.
    EXPECT_FALSE(temConsultaAninhada("select preselect, selects from b"));
    EXPECT_EQ(literalSqlServer(db::Value()), "NULL");
    // An empty text gives the same unquoted NULL as a null value, not a pair of quotes.
    EXPECT_EQ(literalSqlServer(db::Value("")), "NULL");
    // The outer two quotes delimit the literal and the inner two are the value's single quote,
    // doubled.
    EXPECT_EQ(literalSqlServer(db::Value("'")), "''''");
}

}  // namespace
}  // namespace qxs::server
