#pragma once

#include <QString>

#include "rtl/text.h"

// The text conventions that every rule of the converter follows: 1-based positions, searches in the
// upper-cased text (only a-z change, so positions carry over to the original), replace-all and replace-first
// ignoring case without rescanning what they put in, and trimming of every character up to the blank.
namespace qxs::sqltext::detail {

using rtl::copy;
using rtl::countChar;
using rtl::from;
using rtl::pos;
using rtl::posEx;
using rtl::trim;

inline QString up(const QString &s) {
    return rtl::upperAscii(s);
}

inline QString replaceAll(const QString &s, const QString &oldPattern, const QString &newPattern) {
    return rtl::stringReplace(s, oldPattern, newPattern, rtl::ReplaceAll | rtl::IgnoreCase);
}

inline QString replaceFirst(const QString &s, const QString &oldPattern, const QString &newPattern) {
    return rtl::stringReplace(s, oldPattern, newPattern, rtl::IgnoreCase);
}

// Case-sensitive prefix test.
inline bool beginsWith(const QString &s, const QString &prefix) {
    return copy(s, 1, prefix.size()) == prefix;
}

// Position of the last occurrence of sub in s; 0 when absent.
int lastPos(const QString &sub, const QString &s);

// Position of the first character at which the counts of "(" and ")" seen so far are equal and positive;
// 0 when there is none.
int balancedEnd(const QString &s);

// The balanced prefix of s: its first characters up to and including balancedEnd(s), or the whole text when
// the counts never meet.
QString balancedPrefix(const QString &s);

// A character that can stand inside an SQL name: ASCII letters and digits, "_", "$", "#", "@", the quote of
// quoted names and every character beyond ASCII.
bool isNameChar(QChar c);

}  // namespace qxs::sqltext::detail
