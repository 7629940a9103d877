// What Firebird does with the value literals and list conditions: a row inserted by a statement assembled
// from the builders reads back equal, and every condition selects exactly the expected rows of the DMS
// tables, on a fresh copy of the system's database.
#include <gtest/gtest.h>

#include <QDate>
#include <QSet>
#include <QStringList>
#include <set>
#include <utility>
#include <vector>

#include "db/error.h"
#include "qstring_printer.h"
#include "rtl/datetime.h"
#include "schema_testing/test_database.h"
#include "sqltext/list_conditions.h"
#include "sqltext/value_literals.h"

namespace qxs::sqltext {
namespace {

using db::Value;

// Executes text from the builders on a Firebird server and judges it by the rows that come back.
// This fixture gives each test its own database and connection; the one derived from it adds
// dealers, orders and stock items, and a helper that turns a condition into the set of keys it
// selects. The tests put builder output into an insert, a select list or a where clause and
// compare the result with values or key sets worked out beside it. Because mostly selections are
// compared, the text of a condition may change as long as it picks the same rows; two tests also
// count its lists.
class ValuesFirebirdTest : public ::testing::Test {
protected:
    // Must stay ahead of db_, whose initializer uses it. Members are destroyed in reverse order,
    // so the connection goes before the database object.
    schema::testing::TestDatabase database_;
    db::Connection db_ = database_.connect();
};

// Full names and short ones in either case; each must lead rTrimSQL to the form that Firebird can
// run.
const char *const kFirebirdKinds[] = {"INTERBASE", "IB", "FIREBIRD", "F", "ib", "Firebird"};

// The insert names no columns and the checks read by position, so the table's columns, the builder
// calls and the indexes 0 to 18 must keep one common order. A new column has to be added at the
// same place in all three.
TEST_F(ValuesFirebirdTest, ARowAssembledFromTheBuildersReadsBackEqual) {
    db_.execute(
        "create table QXS_TESTE_LITERAIS (TEXTO varchar(60), TEXTO_NULO varchar(10), DIA date, MOMENTO "
        "timestamp, D1 double precision, D2 double precision, D3 double precision, D_NULO double precision, "
        "INTEIRO integer, INTEIRO_NULO integer, A varchar(20), D date, F numeric(15,2), N integer, NADA "
        "varchar(10), TROCA_TEXTO varchar(20), TROCA_VALOR integer, TROCA_MOMENTO timestamp, TROCA_NULO "
        "timestamp)");
    const rtl::DateTime meiaNoite = rtl::encodeDate(2024, 3, 5);
    const rtl::DateTime onzeDaNoite = rtl::encodeDateTime(2024, 3, 5, 23, 0, 0, 0);
    for (const char *banco : {"INTERBASE", "IB"}) {
        // The addSQL family ends each literal with a comma, the troca builders do not. Hence the
        // commas written by hand between the latter, and none after the last value, where the
        // closing parenthesis follows. Where a value equals its marker, as in addSQLValDbl(-1, -1)
        // and addSQLValInt(0, 0), the column must receive null.
        QString valores = addSQLValStr(QString::fromUtf16(u"O'Brien & Ação ''")) + addSQLValStr("") +
                          addSQLValDtm(meiaNoite, banco) + addSQLValDtm(onzeDaNoite, banco) +
                          addSQLValDbl(1234.5, 0) + addSQLValDbl(0.00001, 0) + addSQLValDbl(1e15, 0) +
                          addSQLValDbl(-1, -1) + addSQLValInt(42, 0) + addSQLValInt(0, 0) +
                          addSQL("a'b", "A", banco) + addSQL("05/01/2024", "D", banco) +
                          addSQL("1.234,56", "F", banco) + addSQL("-7", "N", banco) + addSQL("", "A", banco) +
                          trocaStringVeskUtils("it's") + ',' + trocaValorVeskUtils("9") + ',' +
                          trocaDataHoraVeskUtils(onzeDaNoite, banco) + ',' + trocaDataHoraVeskUtils(0, banco);
        db_.execute("insert into QXS_TESTE_LITERAIS values (" + valores + ")");
        const auto linhas = db_.query("select * from QXS_TESTE_LITERAIS").rows;
        // ASSERT and not EXPECT, because the next line reads row 0 and must not run without it.
        ASSERT_EQ(linhas.size(), 1u);
        const auto &l = linhas.at(0);
        const db::Timestamp onze{QDate(2024, 3, 5), db::TimeOfDay::fromHms(23, 0, 0)};
        // The text ends in two real quotes, so both must survive the doubling and the server's
        // parsing; a single one would mean they were taken for an escape already.
        EXPECT_EQ(l.at(0), Value(QString::fromUtf16(u"O'Brien & Ação ''")));
        EXPECT_TRUE(l.at(1).isNull());
        EXPECT_EQ(l.at(2), Value(QDate(2024, 3, 5)));
        EXPECT_EQ(l.at(3), Value(onze));
        EXPECT_EQ(l.at(4), Value(1234.5));
        // This value and the next are written as 0.00001 and 1E15, so a plain and an exponent form
        // both have to come back as the same double.
        EXPECT_EQ(l.at(5), Value(0.00001));
        EXPECT_EQ(l.at(6), Value(1e15));
        EXPECT_TRUE(l.at(7).isNull());
        EXPECT_EQ(l.at(8), Value(42));
        EXPECT_TRUE(l.at(9).isNull());
        EXPECT_EQ(l.at(10), Value("a'b"));
        EXPECT_EQ(l.at(11), Value(QDate(2024, 1, 5)));
        // Compared as text, which also shows the two decimals of numeric(15,2): "1.234,56" went in
        // as 1234.56.
        EXPECT_EQ(l.at(12).toString(), "1234.56");
        EXPECT_EQ(l.at(13), Value(-7));
        EXPECT_TRUE(l.at(14).isNull());
        EXPECT_EQ(l.at(15), Value("it's"));
        EXPECT_EQ(l.at(16), Value(9));
        EXPECT_EQ(l.at(17), Value(onze));
        EXPECT_TRUE(l.at(18).isNull());
        // Empties the table for the second name, whose round again expects exactly one row.
        db_.execute("delete from QXS_TESTE_LITERAIS");
    }
}

TEST_F(ValuesFirebirdTest, RightTrimOfEveryFirebirdNameRunsAndRtrimDoesNot) {
    for (const char *banco : kFirebirdKinds) {
        SCOPED_TRACE(banco);
        // The brackets make the trimming visible: blanks left at the end would give "[ab  ]".
        // RDB$DATABASE holds a single row, so the expression comes back once.
        const auto linhas =
            db_.query("select '[' || " + rTrimSQL("'ab  '", banco) + " || ']' from RDB$DATABASE").rows;
        EXPECT_EQ(linhas.at(0).at(0), Value("[ab]"));
    }
    // For "ORACLE" the text is rtrim( 'ab  '), which the server is expected to refuse. This shows
    // that the choice by name matters.
    EXPECT_THROW(db_.query("select " + rTrimSQL("'ab  '", "ORACLE") + " from RDB$DATABASE"), db::DbError);
}

// GER_REVENDA: companies 1, 2 and 999 with dealers 1 to 99 each; OFI_ORDEM_SERVICO: company 1 dealer 1 with
// orders 1 to 1200, company 1 dealer 2 and company 2 dealer 1 with orders 1 to 10; PEC_ITEM_ESTOQUE: items
// "A", "B", "CD" and "O'B" of company 1 and "A" of company 2.
class ListsFirebirdTest : public ValuesFirebirdTest {
protected:
    // Runs before each test body, on that test's own database, so the tests can count on exactly
    // these rows.
    void SetUp() override {
        // Loops on the server, so that 3 companies times 99 dealers, 297 rows, take one statement.
        db_.execute(
            "execute block as declare e integer; declare r integer; begin "
            "for select e from (select 1 e from RDB$DATABASE union all select 2 from RDB$DATABASE union all "
            "select 999 from RDB$DATABASE) into :e do begin r = 1; while (r <= 99) do begin "
            "insert into GER_REVENDA (EMPRESA, REVENDA) values (:e, :r); r = r + 1; end end end");
        // Orders 1001 to 1200 lie beyond the 1,000 keys that a test asks for, so a condition that
        // selects too much shows up. In all 1200 + 10 + 10 = 1,220 rows.
        db_.execute(
            "execute block as declare n integer = 1; begin while (n <= 1200) do begin "
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 1, :n); "
            "if (n <= 10) then begin "
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 2, :n); "
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (2, 1, :n); end "
            "n = n + 1; end end");
        // The items are finished SQL literals, so the quote in O'B is already doubled here.
        for (const char *item : {"1, 'A'", "1, 'B'", "1, 'CD'", "1, 'O''B'", "2, 'A'"})
            db_.execute(
                QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (%1)").arg(item));
    }

    // The first columns of the rows that the condition selects, each row's columns joined by ".".
    QSet<QString> selecionadas(const QString &colunas, const QString &tabela, const QString &condicao) {
        // A set, so the order of the rows does not matter and equal keys merge into one.
        QSet<QString> chaves;
        for (const auto &linha :
             db_.query("select " + colunas + " from " + tabela + " where " + condicao).rows) {
            QStringList partes;
            for (const Value &v : linha) partes << v.toString();
            chaves.insert(partes.join('.'));
        }
        return chaves;
    }
};

TEST_F(ListsFirebirdTest, InListsSelectTheirItems) {
    QStringList itens;
    // 21 odd numbers, 1 to 41: lists of 2 leave a last one with a single item, while 1000 takes
    // them all in one list.
    for (int r = 1; r <= 41; r += 2) itens << QString::number(r);
    const QString lista = itens.join(',');
    QSet<QString> impares(itens.begin(), itens.end());
    QSet<QString> todas;
    for (int r = 1; r <= 99; ++r) todas.insert(QString::number(r));

    for (const int tamanho : {1, 2, 1000}) {
        // REVENDA is compared as a number, and the server converts '7' to 7, so quoted and
        // unquoted items must select the same dealers.
        for (const bool aspas : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(tamanho).arg(aspas).toStdString());
            EXPECT_EQ(selecionadas("REVENDA", "GER_REVENDA",
                                   "EMPRESA = 1 and " + ajustaInSelectQtd("REVENDA", lista, tamanho, aspas)),
                      impares);
            EXPECT_EQ(
                selecionadas("REVENDA", "GER_REVENDA",
                             "EMPRESA = 1 and " + ajustaInSelectIn("REVENDA", lista, "in", tamanho, aspas)),
                impares);
        }
    }
    // "not in" joins its lists with OR as the other operators do: only one list excludes its items.
    EXPECT_EQ(selecionadas("REVENDA", "GER_REVENDA",
                           "EMPRESA = 1 and " + ajustaInSelectIn("REVENDA", lista, "not in", 1000, false)),
              todas - impares);
    // With lists such as (1,3) and (5,7), dealer 1 fails the first "not in" but passes the second,
    // and OR lets it through. No dealer is in every list, so all 99 come back.
    EXPECT_EQ(selecionadas("REVENDA", "GER_REVENDA",
                           "EMPRESA = 1 and " + ajustaInSelectIn("REVENDA", lista, "not in", 2, false)),
              todas);
    EXPECT_EQ(selecionadas("REVENDA", "GER_REVENDA",
                           "EMPRESA = 1 and " + ajustaInSelectQtd("REVENDA", "7", 2, false)),
              QSet<QString>{"7"});
    // A text column, quoted.
    EXPECT_EQ(selecionadas("ITEM_ESTOQUE", "PEC_ITEM_ESTOQUE",
                           "EMPRESA = 1 and " + ajustaInSelectQtd("ITEM_ESTOQUE", "A,C'D", 1, true)),
              (QSet<QString>{"A", "CD"}));
}

TEST_F(ListsFirebirdTest, CompaniesAndDealersSelectTheirPairs) {
    // Each item is company.dealer, the same form in which selecionadas joins the two columns, so
    // the expected keys read like the list.
    const QString lista = "1.1,1.2,2.5,999.7";
    const QSet<QString> pares{"1.1", "1.2", "2.5", "999.7"};
    EXPECT_EQ(selecionadas("EMPRESA, REVENDA", "GER_REVENDA",
                           sqlEmpresaRevendaVeskUtils(lista, "EMPRESA", "REVENDA", 0)),
              pares);
    EXPECT_EQ(selecionadas("EMPRESA, REVENDA", "GER_REVENDA",
                           sqlEmpresaRevendaVeskUtils(lista, "EMPRESA", "REVENDA", 2)),
              pares);
    // Only the companies are compared here; their dealers play no part in the result.
    EXPECT_EQ(selecionadas("distinct EMPRESA", "GER_REVENDA",
                           sqlEmpresaRevendaVeskUtils(lista, "EMPRESA", "REVENDA", 1)),
              (QSet<QString>{"1", "2", "999"}));
    // The builder returns the bare list, and the parentheses are added here. Company 2 is named
    // twice and must still be a valid item.
    EXPECT_EQ(selecionadas("distinct EMPRESA", "GER_REVENDA",
                           "EMPRESA in (" + sqlEmpresaDeEmpresaRevenda("2.5,1.1,2.7") + ")"),
              (QSet<QString>{"1", "2"}));

    // 1,000 dealers of one company: groups of 900 and 100, each list under Oracle's 1,000 items.
    for (const char *empresa : {"1", "999"}) {
        QStringList itens;
        QSet<QString> esperadas;
        for (int r = 1; r <= 1000; ++r) {
            itens << QStringLiteral("%1.%2").arg(empresa).arg(r);
            // The table has dealers 1 to 99 only, so the other 901 items of the list match
            // nothing.
            if (r <= 99) esperadas.insert(QStringLiteral("%1.%2").arg(empresa).arg(r));
        }
        const QString condicao = sqlEmpresaRevendaVeskUtils(itens.join(','), "EMPRESA", "REVENDA", 2);
        // Checks the split itself, which the selection cannot show, as one long list would pick
        // the same rows.
        EXPECT_EQ(condicao.count(" in ("), 2);
        EXPECT_EQ(selecionadas("EMPRESA, REVENDA", "GER_REVENDA", condicao), esperadas);
    }
}

TEST_F(ListsFirebirdTest, CompositeKeysSelectTheirRecords) {
    // Two untyped columns, 1,000 records of one first value: lists of 951 and 49.
    QStringList registros;
    QSet<QString> esperadas;
    for (int n = 1; n <= 1000; ++n) {
        registros << QStringLiteral("1;%1").arg(n);
        esperadas.insert(QStringLiteral("1.1.%1").arg(n));
        // The key has no dealer column, so orders 1 to 10 of dealer 2 match as well, 1,010 rows in
        // all. Those of company 2 must stay out.
        if (n <= 10) esperadas.insert(QStringLiteral("1.2.%1").arg(n));
    }
    const QString duas = sqlChaveCompostaVeskUtils(registros.join('|'), "EMPRESA;NRO_OS", ";", "|", "");
    EXPECT_EQ(duas.count(" in ("), 2);
    EXPECT_EQ(selecionadas("EMPRESA, REVENDA, NRO_OS", "OFI_ORDEM_SERVICO", duas), esperadas);

    // Four records are asked for and three found, as company 2 has no orders under dealer 2.
    EXPECT_EQ(selecionadas("EMPRESA, REVENDA, NRO_OS", "OFI_ORDEM_SERVICO",
                           sqlChaveCompostaVeskUtils("1;1;5|1;2;5|2;1;7|2;2;7", "EMPRESA;REVENDA;NRO_OS", ";",
                                                     "|", "")),
              (QSet<QString>{"1.1.5", "1.2.5", "2.1.7"}));
    // With type S the quote inside an item is dropped, so C'D finds CD. Company 2 has no item B,
    // so the last record adds nothing.
    EXPECT_EQ(
        selecionadas("EMPRESA, ITEM_ESTOQUE", "PEC_ITEM_ESTOQUE",
                     sqlChaveCompostaVeskUtils("1;A|1;C'D|2;B", "EMPRESA;ITEM_ESTOQUE", ";", "|", "N;S")),
        (QSet<QString>{"1.A", "1.CD"}));
    // Without types, the column name in double quotes marks the text column, and here the quote in
    // O'B is kept and must match.
    EXPECT_EQ(selecionadas("EMPRESA, ITEM_ESTOQUE", "PEC_ITEM_ESTOQUE",
                           sqlChaveCompostaVeskUtils("1;O'B|2;A", "EMPRESA;\"ITEM_ESTOQUE\"", ";", "|", "")),
              (QSet<QString>{"1.O'B", "2.A"}));
}

}  // namespace
}  // namespace qxs::sqltext
