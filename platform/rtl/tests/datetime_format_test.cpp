/*
 * Checks the pattern writer for dates and times. One table runs a value and a pattern through
 * formatDateTime with Brazilian settings and compares the text; a second test changes the
 * separators and the short date pattern to show which output follows the settings and which is
 * fixed by the pattern.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "rtl/datetime.h"
#include "rtl/datetime_format.h"

using namespace qxs::rtl;

TEST(FormatDateTimeTest, Patterns) {
    const FormatSettings br = brazilianFormatSettings();
    // Friday 2024-03-01 08:05:09.007
    const DateTime v = encodeDateTime(2024, 3, 1, 8, 5, 9, 7);
    // An evening hour, needed to tell the twelve-hour patterns from the plain ones: 23:45 becomes
    // 11:45 pm.
    const DateTime pm = encodeDateTime(2024, 12, 25, 23, 45, 0, 120);
    // In "mm/dd hh:mm" the first mm is the month and the second the minute, and quoted text
    // between hh and mm does not break that link. A lone z writes 7 without padding, where zzz
    // writes 007. The am/pm marker copies the case of the pattern, and hour 0 is shown as 12.
    const struct {
        DateTime value;
        const char *pattern;
        const char *expected;
    } cases[] = {
        {v, "d/m/yy", "1/3/24"},
        {v, "dd/mm/yyyy", "01/03/2024"},
        {v, "DD-MM-YYYY", "01-03-2024"},
        {v, "yyyymmdd", "20240301"},
        {v, "y", "24"},
        {v, "yyy", "2024"},
        {v, "ddd dddd", "sex sexta-feira"},
        {v, "mmm mmmm", "mar março"},
        {v, "ddddd", "01/03/2024"},
        {v, "dddddd", "sexta-feira, 1 de março de 2024"},
        {v, "h:n:s", "8:5:9"},
        {v, "hh:nn:ss.zzz", "08:05:09.007"},
        {v, "hh:nn:ss.z", "08:05:09.7"},
        {v, "hh:mm", "08:05"},  // m after h is the minute
        {v, "hh'h'mm", "08h05"},
        {v, "hhmm", "0805"},
        {v, "mm/dd hh:mm", "03/01 08:05"},
        {v, "t", "08:05"},
        {v, "tt", "08:05:09"},
        {v, "c", "01/03/2024 08:05:09"},
        {encodeDate(2024, 3, 1), "c", "01/03/2024"},
        {v, "", "01/03/2024 08:05:09"},
        {pm, "h:nn am/pm", "11:45 pm"},
        {pm, "h:nn AM/PM", "11:45 PM"},
        {v, "hh:nn A/P", "08:05 A"},
        {pm, "hh ampm", "11 PM"},
        {encodeTime(0, 30, 0, 0), "h:nn am/pm", "12:30 am"},
        {encodeTime(12, 30, 0, 0), "h:nn am/pm", "12:30 pm"},
        {v, "'dd/mm' dd", "dd/mm 01"},
        {v, "\"yyyy\"-yyyy", "yyyy-2024"},
        {v, "dd-mm-yy hh:nn:ss.zzz", "01-03-24 08:05:09.007"},
        {v, "yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-01T08:05:09"},
        {v, "dd 'de' mmmm", "01 de março"},
        {encodeDate(1, 1, 1), "dd/mm/yyyy", "01/01/0001"},
        {-1.25, "dd/mm/yyyy hh:nn", "29/12/1899 06:00"},
        {v, "dd/mm/yyyy 'unterminated", "01/03/2024 unterminated"},
    };
    // The table holds UTF-8 literals, so both strings are decoded before use; "março" would not
    // survive a Latin-1 reading.
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.value, br), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(FormatDateTimeTest, SeparatorsComeFromTheSettings) {
    FormatSettings s = brazilianFormatSettings();
    s.dateSeparator = QLatin1Char('.');
    s.timeSeparator = QLatin1Char('h');
    // The slashes in this pattern stand for the date separator as well, so "ddddd" gives
    // 2024.03.01. Only a quoted slash is written as it is.
    s.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    const DateTime v = encodeDateTime(2024, 3, 1, 8, 5, 9, 0);
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), v, s), QStringLiteral("01.03.2024 08h05"));
    EXPECT_EQ(formatDateTime(QStringLiteral("ddddd"), v, s), QStringLiteral("2024.03.01"));
    EXPECT_EQ(formatDateTime(QStringLiteral("'a/b'"), v, s), QStringLiteral("a/b"));
}
