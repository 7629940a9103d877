// Many generated statements of the shapes the converter and the section resolver meet, from a fixed seed:
// every call returns (the test's time limit bounds it), and nothing but the section error leaves them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "qstring_printer.h"
#include "sqltext/compat_banco.h"
#include "sqltext/converter_steps.h"
#include "sqltext/database_sections.h"

namespace qxs::sqltext {
namespace {

// Fragments chosen to fit together badly: keywords in both cases, brackets and quotes without
// their partner, section tags that may open and not close, and several kinds of line break. The
// last three are a null character, the code unit 0xFFFF and half of a surrogate pair, built from
// QChar because they cannot be written as ordinary text. The index of a token is drawn at random,
// so adding or removing one changes the statements a seed gives.
const std::vector<QString> kTokens = {"SELECT",
                                      "select",
                                      "FROM",
                                      "WHERE",
                                      "where",
                                      "AND",
                                      "and ",
                                      "OR",
                                      "ON",
                                      "ON(",
                                      "JOIN",
                                      "LEFT JOIN",
                                      "LEFT OUTER JOIN",
                                      "INNER JOIN",
                                      "RIGHT",
                                      "FULL",
                                      "GROUP BY",
                                      "Group by",
                                      "ORDER BY",
                                      "HAVING",
                                      "UNION",
                                      "DISTINCT",
                                      "MAX",
                                      "max",
                                      "SUM",
                                      "AVG",
                                      "MIN",
                                      "COUNT",
                                      "MAXIMO",
                                      "((",
                                      "))",
                                      "(",
                                      ")",
                                      "( ",
                                      ",",
                                      ", ",
                                      "||",
                                      "+",
                                      "=",
                                      "= ",
                                      "'",
                                      "' - '",
                                      "'a b'",
                                      "'/'",
                                      "A",
                                      "A.X",
                                      "A.ID",
                                      "P.V",
                                      "P.ID",
                                      "PEC P",
                                      "ITE A",
                                      "I",
                                      "T1.VALOR",
                                      "PEC_ITEM_ESTOQUE",
                                      "PEC_ITEM_ESTOQUE I",
                                      "PRECO_A_VISTA",
                                      "I.PRECO_GARANTIA,",
                                      "I.PRECO_PUBLICO_ATUAL",
                                      "ESTOQ.PRECO_ALTERNATIVO",
                                      "PEC_TABELA_PRECO_ITEM ZZY",
                                      ":P",
                                      "{ORACLE}",
                                      "{/ORACLE}",
                                      "{SQLSERVER}",
                                      "{/SQLSERVER}",
                                      "\r\n",
                                      "\n",
                                      "\r",
                                      "\t",
                                      "  ",
                                      "COALESCE(",
                                      "CAST(",
                                      "AS DATE)",
                                      "NUMBER(5)",
                                      "SUBSTR(",
                                      "CURRENT_DATE",
                                      "TO_CHAR(",
                                      "SUBSTITUIMA",
                                      " PONTO_DE_SUBSTITUICAO ",
                                      "XXX",
                                      "$$$",
                                      "1",
                                      "0",
                                      "*",
                                      "\u00e7",
                                      QString(QChar(0)),
                                      QString(QChar(0xFFFF)),
                                      QString(QChar(0xD800))};

// Well-formed statements to damage, so the generator also gets past the first checks of the code
// under test: aggregates over subqueries, chains of joins, text concatenation, a price column
// under SUM, and database sections.
const std::vector<QString> kSeeds = {
    "SELECT MAX((SELECT P.VALOR FROM PEC P WHERE P.ID = A.ID)) MAIOR FROM ITE A WHERE A.X = 1",
    "SELECT A.COD, SUM((SELECT SUM(I.QTD) FROM ITEM I WHERE I.PED = A.PED AND I.TIPO = 'X')) QTD FROM PED A "
    "INNER JOIN CLI C ON (A.CLI = C.CLI) WHERE A.DAT > 0 GROUP BY A.COD",
    "FROM A INNER JOIN B ON A.X = B.X LEFT JOIN C ON C.Y = B.Y AND C.Z = 2, D WHERE D.K = A.K",
    "SELECT 'Nota ' || A.NUM || '/' || A.SERIE FROM NF A",
    "SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO",
    "SELECT {ORACLE}NVL(A.X,0){/ORACLE}{SQLSERVER}ISNULL(A.X,0){/SQLSERVER} FROM T A",
};

// Makes statements from one stream of random numbers. Each draw moves the stream on, so one more
// or one fewer call to pick() changes every statement after it.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Joins 0 to 59 tokens, so the empty statement can occur too. Of the four gap values, 1 adds
    // one blank and 2 adds two; 0 and 3 add nothing, so about half the tokens run into the next,
    // as "A" and "AND" into "AAND".
    QString tokenSoup() {
        QString s;
        const int count = pick(60);
        for (int i = 0; i < count; ++i) {
            s += kTokens[pick(int(kTokens.size()))];
            const int gap = pick(4);
            if (gap == 1) s += u' ';
            if (gap == 2) s += "  ";
        }
        return s;
    }

    // A seed statement with slices deleted, repeated or moved.
    QString mutated() {
        QString s = kSeeds[pick(int(kSeeds.size()))];
        const int edits = 1 + pick(6);
        // Makes up to six edits but stops once the text is empty, because pick(0) would ask for a
        // number between 0 and -1, which the distribution does not allow.
        for (int i = 0; i < edits && !s.isEmpty(); ++i) {
            const int at = pick(int(s.size()));
            const int length = 1 + pick(12);
            // The slice may reach past the end of the text; mid() and remove() then take only what
            // is there. With 5 characters left and a length of 12, both work on those 5.
            const QString slice = s.mid(at, length);
            switch (pick(3)) {
                case 0:
                    s.remove(at, length);
                    break;
                case 1:
                    s.insert(at, slice);
                    break;
                default:
                    // Puts in a token from the list, not the slice taken above. Both draws are
                    // arguments of one call, and C++ does not fix which is evaluated first, so
                    // compilers may give different statements for the same seed.
                    s.insert(pick(int(s.size())), kTokens[pick(int(kTokens.size()))]);
            }
        }
        return s;
    }

    // Returns a number from 0 to n - 1, so n must be at least 1. The standard fixes the numbers of
    // mt19937 but not how the distribution maps them, so another standard library may give other
    // statements.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    // Changes with every draw, so the generator methods cannot be const.
    std::mt19937 random_;
};

// Looks for hangs and stray exceptions, and checks a few properties that hold for any input; for
// broken statements there is no expected SQL to compare with.
TEST(RandomInput, TheConverterAndTheSectionsAlwaysReturn) {
    // The fixed seed makes a failing run repeatable with the same build of the test.
    Generator generator(150);
    const ConverterBuild builds[] = {ConverterBuild::Library, ConverterBuild::Colektra,
                                     ConverterBuild::Server};
    // Token soup on even passes, damaged seeds on odd ones, 1500 of each. The flag given to the
    // converter is true on every third pass; as 2 and 3 share no factor, both kinds of statement
    // meet both values of it.
    for (int i = 0; i < 3000; ++i) {
        const QString statement = i % 2 == 0 ? generator.tokenSoup() : generator.mutated();
        for (const ConverterBuild build : builds) {
            QString converted;
            // The result is declared outside the macro so the check after it can read it. The
            // statement is printed on failure, which is enough to repeat the case without the
            // generator.
            ASSERT_NO_THROW(converted = compatBanco(statement, "SQLSERVER", 12, i % 3 == 0, build))
                << statement.toStdString();
            // Each conversion of an aggregate adds one derived table, and there are at most so many.
            ASSERT_LE(converted.count("left outer join ("),
                      statement.count("left outer join (") + steps::kMaxAggregateConversions)
                << statement.toStdString();
        }
        // With ORACLE as the target, the Server build must hand back even a broken statement
        // character for character.
        ASSERT_EQ(compatBanco(statement, "ORACLE", 12, false, ConverterBuild::Server), statement);
        for (const char *kind : {"ORACLE", "SQLSERVER"}) {
            try {
                // Only the kind of exception matters here, so the result is dropped. An exception
                // of another type is not caught below and fails the test.
                trataSecaoBanco(statement, kind);
            } catch (const UnclosedSectionError &) {
                // the statement holds an opening tag without its closing tag
            }
        }
        // For INTERBASE the section tags stay in the text, even unclosed ones. The call stands
        // outside the try block on purpose: an UnclosedSectionError here would fail the test.
        ASSERT_EQ(trataSecaoBanco(statement, "INTERBASE"), statement);
    }
}

}  // namespace
}  // namespace qxs::sqltext
