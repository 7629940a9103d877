// The Windows command-line splitter against lists quoted by the Windows rules, and random lines.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include "service/windows_command_line.h"

namespace qxs::service {
namespace {

// Quotes one argument so that the Windows rules read it back unchanged.
QString quoteArgument(const QString &argument) {
    // An empty argument needs quotes or it would vanish between the blanks. Backslashes alone need
    // none, since they are literal unless a quote follows them.
    if (!argument.isEmpty() && !argument.contains(QRegularExpression(QStringLiteral("[ \\t\"]")))) return argument;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
        // a\\\"b inside the quotes, and the splitter halves the three back to one and keeps the
        // quote as text.
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\')) + QLatin1Char('"');
        } else {
            quoted += QString(backslashes, QLatin1Char('\\')) + c;
        }
        backslashes = 0;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled; with a single one,
    // that quote would be read as text and the argument would run on.
    return quoted + QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
}

// The length runs from 0 to maximum inclusive, because bounded() excludes its limit; empty texts
// therefore occur.
QString randomText(QRandomGenerator &random, const QString &alphabet, int maximum) {
    QString text;
    const int size = random.bounded(maximum + 1);
    for (int i = 0; i < size; ++i) text += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
    return text;
}

TEST(WindowsCommandLine, QuotedArgumentListsSplitBackToThemselves) {
    // The fixed seed gives the same lists on every run, so a failing line can be reproduced.
    QRandomGenerator random(20240105);
    // The backslash stands twice in the alphabet and is drawn twice as often as the others, which
    // makes runs of backslashes before quotes more frequent.
    const QString alphabet = QStringLiteral("ab \t\"\\\\;|$()>&'*ç\u20AC");
    for (int round = 0; round < 5000; ++round) {
        // The program's letters include neither quotes nor backslashes, so plain quotes around it
        // are enough and quoteArgument, whose escapes the program token would not undo, is not
        // used.
        const QString program = QStringLiteral("/usr/bin/") + randomText(random, QStringLiteral("abc d"), 6) + "x";
        QStringList arguments;
        const int count = random.bounded(6);
        for (int i = 0; i < count; ++i) arguments << randomText(random, alphabet, 8);
        QString line = QLatin1Char('"') + program + QLatin1Char('"');
        for (const QString &argument : arguments) line += QLatin1Char(' ') + quoteArgument(argument);
        EXPECT_EQ(splitWindowsCommandLine(line), QStringList{program} + arguments) << line.toStdString();
    }
}

TEST(WindowsCommandLine, RandomLinesSplitWithoutFault) {
    QRandomGenerator random(1103);
    const QString alphabet = QStringLiteral("a \t\"\\\\\\\"");
    for (int round = 0; round < 20000; ++round) {
        const QString line = randomText(random, alphabet, 40);
        const QStringList arguments = splitWindowsCommandLine(line);
        qsizetype characters = 0;
        for (const QString &argument : arguments) characters += argument.size();
        // Splitting only drops characters (blanks, grouping quotes, escaping backslashes), so the
        // arguments together cannot be longer than the line.
        EXPECT_LE(characters, line.size()) << line.toStdString();
        // A line with anything but blanks yields at least the program, even if that is an empty
        // text, as for a lone pair of quotes.
        EXPECT_EQ(arguments.isEmpty(), line.trimmed().isEmpty()) << line.toStdString();
    }
}

TEST(WindowsCommandLine, TheProgramTokenTakesNoBackslashRules) {
    const struct {
        const char *line;
        QStringList arguments;
    } cases[] = {
        {"  \"C:\\Program Files\\a.exe\" x", {"C:\\Program Files\\a.exe", "x"}},
        {"C:\\dir\\\"b c\"\\p.exe", {"C:\\dir\\b c\\p.exe"}},
        {"prog\\\" x", {"prog\\ x"}},
        {"\"aberto ate o fim", {"aberto ate o fim"}},
    };
    for (const auto &c : cases) EXPECT_EQ(splitWindowsCommandLine(QString::fromUtf8(c.line)), c.arguments) << c.line;
}

}  // namespace
}  // namespace qxs::service
