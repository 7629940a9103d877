/*
 * Splits a Windows command line in one forward pass, with a single index carried from the program
 * token to the arguments. The two need separate loops because backslashes can escape quotes only
 * in the arguments. A blank line gives an empty list, and an unclosed quote takes in the rest of
 * the line instead of failing.
 */
#include "service/windows_command_line.h"

namespace qxs::service {
namespace {

// Only space and tab separate tokens; a line break stays part of the token.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

QStringList splitWindowsCommandLine(const QString &commandLine) {
    QStringList arguments;
    const qsizetype size = commandLine.size();
    qsizetype i = 0;
    while (i < size && isBlank(commandLine[i])) ++i;
    if (i == size) return arguments;

    // The program: quotes group, and are dropped; backslashes are plain characters.
    QString program;
    bool quoted = false;
    for (; i < size; ++i) {
        const QChar c = commandLine[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (isBlank(c) && !quoted) {
            break;
        } else {
            program += c;
        }
    }
    arguments << program;

    // The arguments.
    while (true) {
        while (i < size && isBlank(commandLine[i])) ++i;
        // Checked after the blanks are skipped, so trailing blanks add no empty argument.
        if (i == size) break;
        QString argument;
        quoted = false;
        while (i < size && (quoted || !isBlank(commandLine[i]))) {
            const QChar c = commandLine[i];
            if (c == QLatin1Char('\\')) {
                qsizetype backslashes = 0;
                while (i < size && commandLine[i] == QLatin1Char('\\')) {
                    ++backslashes;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and leave the quote unread, for the next turn to open or close a
                // group.
                if (i < size && commandLine[i] == QLatin1Char('"')) {
                    argument += QString(backslashes / 2, QLatin1Char('\\'));
                    if (backslashes % 2 == 1) {
                        argument += QLatin1Char('"');
                        ++i;
                    }
                } else {
                    argument += QString(backslashes, QLatin1Char('\\'));
                }
            } else if (c == QLatin1Char('"')) {
                // Quotes may toggle in mid-argument: a"b c"d gives ab cd.
                quoted = !quoted;
                ++i;
            } else {
                argument += c;
                ++i;
            }
        }
        // Added even when empty, so a pair of quotes standing alone is an empty argument.
        arguments << argument;
    }
    return arguments;
}

}  // namespace qxs::service
