/*
 * Checks the conversion between Unicode text and the single-byte code pages 1252 and 850 in both
 * directions. A sweep over the 256 byte values proves the mapping reversible, a table of pairs
 * pins particular characters to their bytes, and the remaining tests cover characters without a
 * byte and code pages that are refused.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <stdexcept>

#include "rtl/codepage.h"

using namespace qxs::rtl;

TEST(CodePageTest, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    // Control bytes and unassigned ones take part too, so each of the 256 needs a character of its
    // own for the way back to work.
    for (const int cp : {1252, 850}) {
        const QString text = fromCodePage(all, cp);
        ASSERT_EQ(text.size(), 256) << cp;
        EXPECT_EQ(toCodePage(text, cp), all) << cp;
        EXPECT_EQ(text.left(128), QString::fromLatin1(all.left(128))) << cp;  // ASCII unchanged
    }
}

TEST(CodePageTest, KnownCharacters) {
    // Ç is 0x80 in 850 but 0xC7 in 1252, where 0x80 is the euro sign, so mixing up the two tables
    // shows at once.
    const struct {
        int cp;
        char16_t ch;
        unsigned char byte;
    } cases[] = {
        {1252, u'€', 0x80},      {1252, u'Ç', 0xC7}, {1252, u'ã', 0xE3},      {1252, u'º', 0xBA},
        {1252, u'\u2014', 0x97}, {1252, u'œ', 0x9C}, {1252, u'\u00A0', 0xA0}, {1252, u'ÿ', 0xFF},
        {850, u'Ç', 0x80},       {850, u'ç', 0x87},  {850, u'ã', 0xC6},       {850, u'Ã', 0xC7},
        {850, u'é', 0x82},       {850, u'º', 0xA7},  {850, u'ª', 0xA6},       {850, u'\u2500', 0xC4},
        {850, u'\u00A0', 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.cp) + " " + std::to_string(c.byte));
        EXPECT_EQ(toCodePage(QString(QChar(c.ch)), c.cp), QByteArray(1, char(c.byte)));
        EXPECT_EQ(fromCodePage(QByteArray(1, char(c.byte)), c.cp), QString(QChar(c.ch)));
    }
}

TEST(CodePageTest, UnmappableCharactersBecomeQuestionMarks) {
    // The euro sign has a byte in 1252 but none in 850.
    EXPECT_EQ(toCodePage(QStringLiteral("a€b"), 850), QByteArray("a?b"));
    EXPECT_EQ(toCodePage(QStringLiteral("中文"), 1252), QByteArray("??"));
    EXPECT_EQ(toCodePage(QStringLiteral("x\U0001F600y"), 1252),
              QByteArray("x?y"));  // one character, two units
    EXPECT_EQ(toCodePage(QStringLiteral("\u2500"), 1252), QByteArray("?"));
    EXPECT_EQ(toCodePage(QString(), 1252), QByteArray());
}

TEST(CodePageTest, OtherCodePagesAreRefused) {
    EXPECT_TRUE(isSupportedCodePage(1252));
    EXPECT_TRUE(isSupportedCodePage(850));
    EXPECT_FALSE(isSupportedCodePage(65001));
    EXPECT_THROW(toCodePage(QStringLiteral("a"), 437), std::invalid_argument);
    EXPECT_THROW(fromCodePage(QByteArray("a"), 65001), std::invalid_argument);
}
