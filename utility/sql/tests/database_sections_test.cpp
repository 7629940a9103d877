/*
 * Pins how trataSecaoBanco resolves a statement that carries {ORACLE} and {SQLSERVER} blocks.
 * Asked for one of these two kinds, it strips that kind's own tags but keeps the text between
 * them, and removes the other kind's blocks together with their content. A kind it does not
 * recognise gets the text back unchanged. An opening tag of the other kind that is never closed
 * raises UnclosedSectionError instead of returning a statement.
 */
#include "sqltext/database_sections.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "rtl/errors.h"

namespace qxs::sqltext {
namespace {

const QString kBoth = "SELECT {ORACLE}NVL(A.X,0){/ORACLE}{SQLSERVER}ISNULL(A.X,0){/SQLSERVER} FROM T A";

TEST(DatabaseSections, EachKindKeepsItsOwnBlocks) {
    EXPECT_EQ(trataSecaoBanco(kBoth, "ORACLE"), "SELECT NVL(A.X,0) FROM T A");
    EXPECT_EQ(trataSecaoBanco(kBoth, "SQLSERVER"), "SELECT ISNULL(A.X,0) FROM T A");
    // The kind is matched exactly: other letter case, a trailing blank or the empty text all count
    // as unrecognised, so both blocks stay in the text with their tags.
    for (const char *kind : {"INTERBASE", "IB", "FIREBIRD", "oracle", "SqlServer", "ORACLE ", ""})
        EXPECT_EQ(trataSecaoBanco(kBoth, kind), kBoth) << kind;
}

TEST(DatabaseSections, EveryOccurrenceOfABlockGoes) {
    // The first two blocks are identical and the third differs, so removal has to cope both with
    // repeats of one block and with a new one after them.
    const QString twice = "A{SQLSERVER}x{/SQLSERVER}B{SQLSERVER}x{/SQLSERVER}C{SQLSERVER}y{/SQLSERVER}";
    EXPECT_EQ(trataSecaoBanco(twice, "ORACLE"), "ABC");
    EXPECT_EQ(trataSecaoBanco(twice, "SQLSERVER"), "AxBxCy");
    EXPECT_EQ(trataSecaoBanco("{ORACLE}a{/ORACLE}{ORACLE}b{/ORACLE}", "SQLSERVER"), "");
}

TEST(DatabaseSections, TextWithoutTagsOrWithOtherCaseTagsIsUnchanged) {
    for (const QString &text :
         {QString("SELECT 1 FROM T"), QString(), QString("SELECT {oracle}X{/oracle} FROM T"),
          QString("SELECT {Oracle}X{/SqlServer} FROM T")})
        for (const char *kind : {"ORACLE", "SQLSERVER", "INTERBASE"})
            EXPECT_EQ(trataSecaoBanco(text, kind), text);
}

TEST(DatabaseSections, AnOpeningTagWithoutItsClosingTagIsAnError) {
    // The literal rule found no block to remove and looped for ever; cutting to the end of the text could
    // drop the WHERE clause of a DELETE. The statement must not run.
    const struct {
        const char *text;
        const char *kind;
        const char *message;
    } cases[] = {
        {"DELETE FROM T {SQLSERVER}WHERE X = 1", "ORACLE", "seção {SQLSERVER} sem fechamento"},
        {"{SQLSERVER}", "ORACLE", "seção {SQLSERVER} sem fechamento"},
        {"DELETE FROM T {/ORACLE} {ORACLE}WHERE X = 1", "SQLSERVER", "seção {ORACLE} sem fechamento"},
        {"{ORACLE}a{/ORACLE} {ORACLE}b", "SQLSERVER", "seção {ORACLE} sem fechamento"},
    };
    for (const auto &c : cases) {
        try {
            trataSecaoBanco(c.text, c.kind);
            // Reached only when nothing was thrown; without it a call that returned normally would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const UnclosedSectionError &error) {
            EXPECT_EQ(rtl::errorText(error), QString(c.message));
        }
    }
    // The kind's own unclosed tags are only removed.
    EXPECT_EQ(trataSecaoBanco("SELECT {ORACLE}X FROM T", "ORACLE"), "SELECT X FROM T");
}

TEST(DatabaseSections, AStrayClosingTagBeforeABlockDoesNotHideIt) {
    // The closing tag has to be looked for after the opening one. The stray tag in front survives
    // for ORACLE, but disappears for SQLSERVER, where the kind's own tags are stripped wherever
    // they stand.
    EXPECT_EQ(trataSecaoBanco("{/SQLSERVER}A{SQLSERVER}x{/SQLSERVER}B", "ORACLE"), "{/SQLSERVER}AB");
    EXPECT_EQ(trataSecaoBanco("{/SQLSERVER}A{SQLSERVER}x{/SQLSERVER}B", "SQLSERVER"), "AxB");
}

}  // namespace
}  // namespace qxs::sqltext
