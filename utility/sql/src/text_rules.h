#pragma once

#include <QString>
#include <limits>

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

// Occurrences of a pattern in a text, found one after another (each search starting at or after the last
// one's start) in time of the text's length, by a one-character search for the pattern's character met
// least often (both its cases in one pass). Letters are compared as written (Qt::CaseSensitive) or a-z
// without regard to case (Qt::CaseInsensitive, as every rule reads). Both views must outlive the finder.
class PatternFinder {
public:
    PatternFinder(QStringView s, QStringView pattern, Qt::CaseSensitivity cs);
    // Index (0-based) of the first occurrence at or after from; -1 when there is none.
    qsizetype next(qsizetype from);

private:
    bool matchesAt(qsizetype start) const;

    QStringView s_;
    QStringView pattern_;
    bool caseless_;
    qsizetype anchor_ = 0;  // the pattern's character that is looked for
    QChar upper_, lower_;   // that character in both cases (the same when exact)
};

// The first occurrence of pattern in s at or after from, letters compared without regard to case; -1 when
// there is none.
qsizetype indexIgnoringCase(QStringView s, QStringView pattern, qsizetype from = 0);

// The first occurrence of pattern in s at or after from, as QString::indexOf (case-sensitive) finds it, but
// in time of the text's length on long texts as well; -1 when there is none.
qsizetype indexExact(QStringView s, QStringView pattern, qsizetype from = 0);

// Replace-all and replace-first ignoring case; a text without the pattern comes back as it is, uncopied.
QString replaceAll(const QString &s, const QString &oldPattern, const QString &newPattern);
QString replaceFirst(const QString &s, const QString &oldPattern, const QString &newPattern);

// Case-sensitive prefix test.
inline bool beginsWith(const QString &s, const QString &prefix) {
    return copy(s, 1, prefix.size()) == prefix;
}

// Whether the text at index i (0-based) reads upperWord, its letters a-z compared as capitals.
bool upperAt(QStringView s, qsizetype i, QLatin1String upperWord);

// Position of the last occurrence of sub in s; 0 when absent.
int lastPos(const QString &sub, const QString &s);

// Position of the first character at which the counts of "(" and ")" seen so far are equal and positive;
// 0 when there is none.
int balancedEnd(const QString &s);

// The balanced prefix of s: its first characters up to and including balancedEnd(s), or the whole text when
// the counts never meet.
QString balancedPrefix(const QString &s);

// Where the condition of the " ON " that starts at on begins: the first character after it that is not a
// blank (s.size() when there is none).
qsizetype conditionStart(QStringView s, qsizetype on);

// Whether the condition of the " ON " that starts at on begins with "(".
inline bool conditionInParentheses(QStringView s, qsizetype on) {
    const qsizetype i = conditionStart(s, on);
    return i < s.size() && s[i] == u'(';
}

// Reserves room for size characters in an empty text, to be written once from the start. A block larger
// than any that malloc keeps for reuse (32 MB) is a mapping of its own, which the kernel fills with cleared
// pages as they are first written, one fault per 4 KB page; such a block is advised to take huge pages where
// the system gives them on request, so that a result of tens of megabytes costs a few dozen faults.
void reserveForWriting(QString &text, qsizetype size);

// A character that can stand inside an SQL name: ASCII letters and digits, "_", "$", "#", "@", the quote of
// quoted names and every character beyond ASCII.
bool isNameChar(QChar c);

}  // namespace qxs::sqltext::detail
