#pragma once

#include <QChar>
#include <QString>

// Text primitives on UTF-16 code units with 1-based positions. Upper- and lower-casing touch only the
// letters a-z/A-Z, so a position found in a cased copy is valid in the original text.
namespace qxs::rtl {

// Position of the first occurrence of sub in s; 0 when absent or when sub is empty.
int pos(const QString &sub, const QString &s);
// As pos, searching from offset; 0 when offset < 1 or beyond the text.
int posEx(const QString &sub, const QString &s, int offset = 1);

// Up to count code units from index; an index below 1 starts at 1 without shortening count; count <= 0 or
// an index beyond the text gives ""; the copy stops at the end of the text.
QString copy(const QString &s, int index, int count);
// The text from index to the end (index below 1 starts at 1).
QString from(const QString &s, int index);

// Remove every character up to U+0020 at both ends / the start / the end.
QString trim(const QString &s);
QString trimLeft(const QString &s);
QString trimRight(const QString &s);

QString upperAscii(const QString &s);
QString lowerAscii(const QString &s);
bool sameTextAscii(const QString &a, const QString &b);
// <0, 0, >0 comparing code units after upper-casing a-z.
int compareTextAscii(const QString &a, const QString &b);

enum ReplaceFlag { ReplaceAll = 1, IgnoreCase = 2 };
// Replaces the first (or every, with ReplaceAll) occurrence; the search resumes after the inserted text;
// with IgnoreCase the search compares a-z without regard to case. An empty pattern leaves s unchanged.
QString stringReplace(const QString &s, const QString &oldPattern, const QString &newPattern, int flags);

int countChar(const QString &s, QChar c);
QString stringOfChar(QChar c, int count);
// The text in single quotes with every inner quote doubled.
QString quotedStr(const QString &s);

// Removes count code units from index (nothing for index outside 1..length or count <= 0).
void deleteText(QString &s, int index, int count);
QString delete_(QString s, int index, int count);
// Inserts sub before index (clamped to 1..length+1).
void insertText(const QString &sub, QString &s, int index);

// Position of the last character of s that is among the delimiters; 0 when none.
int lastDelimiter(const QString &delimiters, const QString &s);

}  // namespace qxs::rtl
