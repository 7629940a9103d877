#pragma once

#include <QString>
#include <QStringList>

// Command lines written for Windows programs, split into the argument list that the started program gets.
namespace qxs::service {

// Splits a command line as Windows splits it. The program (the first item) ends at the first blank (space or
// tab) outside double quotes, the quotes only grouping. In the arguments blanks separate and double quotes
// group; 2n backslashes before a quote give n backslashes and the quote opens or closes a group, 2n+1 give n
// backslashes and a literal quote; other backslashes stay as they are; a quote left open runs to the end.
// Blanks before the program are passed over. An empty or blank line gives an empty list.
QStringList splitWindowsCommandLine(const QString &commandLine);

}  // namespace qxs::service
