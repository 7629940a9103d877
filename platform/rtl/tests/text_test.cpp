/*
 * Fixes the behaviour of the string helpers at their edges: positions count from 1, 0 means not
 * found, and out-of-range arguments are clamped or ignored without an error. Case handling covers
 * ASCII letters alone, so a changed copy keeps the length of its source and positions carry over
 * between the two. Most tests run a table of inputs through one function and print the failing
 * arguments. Accented letters and wide blanks appear on purpose, to show what must stay untouched.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "rtl/text.h"

using namespace qxs::rtl;

namespace {

// Lets the tables hold plain UTF-16 literals. Without a length argument, fromUtf16 reads up to the
// terminating zero, so a table text cannot contain a zero character.
QString q(const char16_t *s) {
    return QString::fromUtf16(s);
}

}  // namespace

// The offset is also 1-based, and a match may begin right at it: searching "abcb" for b from 4
// gives 4. The result counts from the start of the text, not from the offset. An empty search text
// is never found.
TEST(TextTest, PosAndPosExAreOneBased) {
    const struct {
        const char16_t *sub;
        const char16_t *s;
        int offset;
        int expected;
    } cases[] = {
        {u"b", u"abcb", 1, 2}, {u"b", u"abcb", 3, 4}, {u"b", u"abcb", 4, 4}, {u"b", u"abcb", 5, 0},
        {u"b", u"abcb", 0, 0}, {u"", u"abc", 1, 0},   {u"x", u"abc", 1, 0},  {u"abcd", u"abc", 1, 0},
        {u"a", u"", 1, 0},     {u"B", u"abc", 1, 0},  {u"bc", u"abc", 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(q(c.sub).toStdString() + " in " + q(c.s).toStdString());
        EXPECT_EQ(posEx(q(c.sub), q(c.s), c.offset), c.expected);
        // pos takes no offset and searches from the first character, so only the rows with offset
        // 1 apply to it.
        if (c.offset == 1) {
            EXPECT_EQ(pos(q(c.sub), q(c.s)), c.expected);
        }
    }
}

// The row with count 2147483647 guards against overflow: adding index and count as int would
// exceed the int range, yet the result must simply be the rest of the text.
TEST(TextTest, CopyClampsLikeThePlatform) {
    const struct {
        int index;
        int count;
        const char16_t *expected;
    } cases[] = {
        {1, 3, u"abc"},  {2, 2, u"bc"},      {4, 10, u"de"},           {5, 1, u"e"}, {6, 1, u""}, {3, 0, u""},
        {3, -2, u""},    {0, 2, u"ab"},  // below 1: starts at 1, count not shortened
        {-5, 3, u"abc"}, {1, 100, u"abcde"}, {2, 2147483647, u"bcde"},
    };
    const QString s = QStringLiteral("abcde");
    for (const auto &c : cases)
        EXPECT_EQ(copy(s, c.index, c.count), q(c.expected)) << c.index << "," << c.count;
    EXPECT_EQ(from(s, 3), QStringLiteral("cde"));
    // A start below 1 gives the whole text, and one past the end gives an empty text, matching
    // copy.
    EXPECT_EQ(from(s, 0), s);
    EXPECT_EQ(from(s, 6), QString());
}

TEST(TextTest, TrimRemovesControlCharactersAndBlanksOnly) {
    // The \x01 and the blank after b survive here although both are trimmable, because trimming
    // from the right stops at the ideographic space behind them.
    const QString s = QStringLiteral("\t \r\n a b\x01 \u00A0\u3000");
    EXPECT_EQ(trim(QStringLiteral(" \t\r\na b\x01\x1f ")), QStringLiteral("a b"));
    // NBSP and ideographic space are above U+0020 and stay.
    EXPECT_EQ(trim(s), QStringLiteral("a b\x01 \u00A0\u3000"));
    EXPECT_EQ(trimLeft(QStringLiteral("  x  ")), QStringLiteral("x  "));
    EXPECT_EQ(trimRight(QStringLiteral("  x  ")), QStringLiteral("  x"));
    EXPECT_EQ(trim(QStringLiteral(" \t ")), QString());
}

// Full Unicode upper-casing would turn ß into SS and lengthen the text. The characters next to the
// letter ranges, such as { ` @ and [, check the limits of the ranges.
TEST(TextTest, CasingTouchesOnlyAsciiLettersAndKeepsLength) {
    const QString s = QStringLiteral("açaí ß ǆ Straße ÿ abz{`@[");
    const QString upper = upperAscii(s);
    EXPECT_EQ(upper, QStringLiteral("AçAí ß ǆ STRAßE ÿ ABZ{`@["));
    EXPECT_EQ(upper.size(), s.size());
    EXPECT_EQ(lowerAscii(QStringLiteral("AÇÃO XYZ")), QStringLiteral("aÇÃo xyz"));
    // A position found in the upper-cased copy is valid in the original.
    const QString sql = QStringLiteral("select ß, nome from qxs_tab");
    // Here the position is 16. Had ß grown to SS in the upper-cased copy, it would be 17, and copy
    // would cut the original one character late.
    const int at = pos(QStringLiteral("FROM"), upperAscii(sql));
    EXPECT_EQ(copy(sql, at, 4), QStringLiteral("from"));

    EXPECT_TRUE(sameTextAscii(QStringLiteral("Qxs_Tab"), QStringLiteral("QXS_TAB")));
    // Accented letters that differ only in case count as different, since only a to z are folded.
    EXPECT_FALSE(sameTextAscii(QStringLiteral("ação"), QStringLiteral("AÇÃO")));
    EXPECT_FALSE(sameTextAscii(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_LT(compareTextAscii(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    // When one text is the beginning of the other, the longer one sorts after it.
    EXPECT_GT(compareTextAscii(QStringLiteral("abc"), QStringLiteral("AB")), 0);
    EXPECT_EQ(compareTextAscii(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
}

// Matches are taken from left to right without overlapping: "aaaa" with aa replaced by a has
// matches at the first and third characters and gives "aa". Without ReplaceAll only the first
// match changes. IgnoreCase folds ASCII alone, so ÇAB does not match çab.
TEST(TextTest, StringReplaceDoesNotRescanWhatItInserted) {
    const struct {
        const char16_t *s;
        const char16_t *oldPattern;
        const char16_t *newPattern;
        int flags;
        const char16_t *expected;
    } cases[] = {
        {u"aaa", u"a", u"aa", ReplaceAll, u"aaaaaa"},
        {u"aaaa", u"aa", u"a", ReplaceAll, u"aa"},
        {u"abab", u"ab", u"b", ReplaceAll, u"bb"},
        {u"xAbxab", u"ab", u"-", ReplaceAll, u"xAbx-"},
        {u"xAbxab", u"ab", u"-", ReplaceAll | IgnoreCase, u"x-x-"},
        {u"xAbxab", u"AB", u"-", IgnoreCase, u"x-xab"},
        {u"xAbxab", u"ab", u"-", 0, u"xAbx-"},
        {u"abc", u"", u"-", ReplaceAll, u"abc"},
        {u"", u"a", u"-", ReplaceAll, u""},
        {u"a b", u" ", u"", ReplaceAll, u"ab"},
        // The replacement is written as given, and the untouched text keeps its case.
        {u"Sum(x) from t", u"SUM(", u"sum (", ReplaceAll | IgnoreCase, u"sum (x) from t"},
        {u"ÇAB çab", u"çab", u"+", ReplaceAll | IgnoreCase, u"ÇAB +"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stringReplace(q(c.s), q(c.oldPattern), q(c.newPattern), c.flags), q(c.expected))
            << q(c.s).toStdString() << " / " << q(c.oldPattern).toStdString();
}

// Covers limits of the small functions: countChar respects case, a negative repeat count gives an
// empty text, and an empty text is still quoted as two quote marks. lastDelimiter treats its first
// argument as a set of characters, so in a/b\c.txt the backslash at 4 wins over the slash at 2.
TEST(TextTest, SmallHelpers) {
    EXPECT_EQ(countChar(QStringLiteral("(a(b)c)"), QLatin1Char('(')), 2);
    EXPECT_EQ(countChar(QStringLiteral("aAa"), QLatin1Char('A')), 1);
    EXPECT_EQ(stringOfChar(QLatin1Char('0'), 3), QStringLiteral("000"));
    EXPECT_EQ(stringOfChar(QLatin1Char('0'), -1), QString());
    EXPECT_EQ(quotedStr(QStringLiteral("d'água")), QStringLiteral("'d''água'"));
    EXPECT_EQ(quotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(lastDelimiter(QStringLiteral("/\\"), QStringLiteral("a/b\\c.txt")), 4);
    EXPECT_EQ(lastDelimiter(QStringLiteral("."), QStringLiteral("abc")), 0);
}

// The two edits treat a bad index differently. A deletion at 0 or past the end changes nothing,
// whereas an insertion moves to the nearest end.
TEST(TextTest, DeleteAndInsertClamp) {
    const struct {
        int index;
        int count;
        const char16_t *expected;
    } deletions[] = {
        {2, 2, u"ade"}, {4, 10, u"abc"}, {0, 2, u"abcde"}, {6, 1, u"abcde"}, {2, 0, u"abcde"}, {1, 5, u""},
    };
    for (const auto &c : deletions) {
        QString s = QStringLiteral("abcde");
        deleteText(s, c.index, c.count);
        EXPECT_EQ(s, q(c.expected)) << c.index << "," << c.count;
        // The form that returns its result must agree with the one that edits in place, for every
        // row.
        EXPECT_EQ(delete_(QStringLiteral("abcde"), c.index, c.count), q(c.expected));
    }
    const struct {
        int index;
        const char16_t *expected;
    } insertions[] = {{1, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {9, u"abcXY"}, {-3, u"XYabc"}};
    for (const auto &c : insertions) {
        QString s = QStringLiteral("abc");
        insertText(QStringLiteral("XY"), s, c.index);
        EXPECT_EQ(s, q(c.expected)) << c.index;
    }
}
