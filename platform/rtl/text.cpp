/*
 * Implements the 1-based string functions on top of Qt's 0-based QString. Each function checks or
 * clamps its arguments, subtracts 1 on the way in, and adds 1 to a position it returns, which
 * leaves 0 free to mean not found. Case folding goes through two helpers that change one ASCII
 * letter at a time, so lengths never change. The comparison and the case-blind replacement both
 * depend on that.
 */
#include "rtl/text.h"

#include <algorithm>

namespace qxs::rtl {

namespace {

// Upper and lower case ASCII letters lie 32 apart. The arithmetic is done in int, hence the cast
// back.
char16_t upperUnit(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
char16_t lowerUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

}  // namespace

int posEx(const QString &sub, const QString &s, int offset) {
    // The offset test also covers an empty s, since an offset of at least 1 is then past its end.
    // An empty sub is refused here because indexOf would report it as found.
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    const qsizetype found = s.indexOf(sub, offset - 1, Qt::CaseSensitive);
    return found < 0 ? 0 : int(found) + 1;
}

int pos(const QString &sub, const QString &s) {
    return posEx(sub, s, 1);
}

QString copy(const QString &s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QString();
    // Comparing the count with what is left avoids adding index and count, which could overflow.
    // For "abcde" with index 4 and count 10, 2 characters are available and "de" is returned.
    const qsizetype available = s.size() - (index - 1);
    return s.mid(index - 1, std::min<qsizetype>(count, available));
}

QString from(const QString &s, int index) {
    if (index < 1) index = 1;
    if (index > s.size()) return QString();
    return s.mid(index - 1);
}

QString trimLeft(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i).unicode() <= 0x20) ++i;
    return s.mid(i);
}

QString trimRight(const QString &s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 0x20) --n;
    return s.left(n);
}

QString trim(const QString &s) {
    return trimLeft(trimRight(s));
}

// Each code unit maps to exactly one, so a position in the result is valid in s. The loop edits r,
// which gets its own data on the first write, so s stays as it was.
QString upperAscii(const QString &s) {
    QString r = s;
    for (QChar &c : r) c = QChar(upperUnit(c.unicode()));
    return r;
}

QString lowerAscii(const QString &s) {
    QString r = s;
    for (QChar &c : r) c = QChar(lowerUnit(c.unicode()));
    return r;
}

// Both sides are folded to upper case, which affects order as well as equality: an underscore
// sorts after the letters, not before the lower-case ones. Callers should use only the sign of the
// result, as its size is a code unit difference.
int compareTextAscii(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = upperUnit(a.at(i).unicode());
        const int cb = upperUnit(b.at(i).unicode());
        if (ca != cb) return ca - cb;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameTextAscii(const QString &a, const QString &b) {
    return a.size() == b.size() && compareTextAscii(a, b) == 0;
}

QString stringReplace(const QString &s, const QString &oldPattern, const QString &newPattern, int flags) {
    // An empty pattern would match at every start without moving it forward, and the loop below
    // would not end under ReplaceAll.
    if (oldPattern.isEmpty()) return s;
    const bool ignoreCase = (flags & IgnoreCase) != 0;
    // The search runs on a folded copy, but the output is cut from s, so unmatched text keeps its
    // case. This works only because folding preserves length. For "xAbxab" with ab replaced by a
    // dash, matches at 1 and 4 give "x-x-".
    const QString searchText = ignoreCase ? upperAscii(s) : s;
    const QString pattern = ignoreCase ? upperAscii(oldPattern) : oldPattern;
    QString result;
    qsizetype start = 0;
    while (true) {
        const qsizetype found = searchText.indexOf(pattern, start, Qt::CaseSensitive);
        if (found < 0) break;
        result += QStringView(s).mid(start, found - start);
        result += newPattern;
        // Continues behind the match in the source text. The inserted text is not part of
        // searchText, so a replacement that contains the pattern cannot be matched again.
        start = found + pattern.size();
        if ((flags & ReplaceAll) == 0) break;
    }
    // Appends what follows the last match, or all of s when nothing matched.
    result += QStringView(s).mid(start);
    return result;
}

int countChar(const QString &s, QChar c) {
    int n = 0;
    for (QChar x : s)
        if (x.unicode() == c.unicode()) ++n;
    return n;
}

QString stringOfChar(QChar c, int count) {
    return count <= 0 ? QString() : QString(count, c);
}

QString quotedStr(const QString &s) {
    QString r;
    // Room for the two outer quotes; each doubled inner quote may still make the string grow.
    r.reserve(s.size() + 2);
    r += QLatin1Char('\'');
    for (QChar c : s) {
        r += c;
        if (c == QLatin1Char('\'')) r += c;
    }
    r += QLatin1Char('\'');
    return r;
}

void deleteText(QString &s, int index, int count) {
    // Unlike copy, an index below 1 is not moved to 1: nothing is deleted.
    if (index < 1 || index > s.size() || count <= 0) return;
    s.remove(index - 1, std::min<qsizetype>(count, s.size() - (index - 1)));
}

// Takes s by value, so the deletion works on its own copy and the caller's string is unchanged.
QString delete_(QString s, int index, int count) {
    deleteText(s, index, count);
    return s;
}

void insertText(const QString &sub, QString &s, int index) {
    // Allows positions 1 to size + 1, the last one meaning append. Without the upper limit
    // QString::insert would fill the gap with blanks: index 9 in "abc" becomes 4, then 0-based 3.
    const qsizetype at = std::clamp<qsizetype>(index, 1, s.size() + 1) - 1;
    s.insert(at, sub);
}

int lastDelimiter(const QString &delimiters, const QString &s) {
    // Scanning from the end makes the first hit the last delimiter. The index must be signed: for
    // an empty s it starts at -1, and the loop is skipped.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (delimiters.contains(s.at(i))) return int(i) + 1;
    return 0;
}

}  // namespace qxs::rtl
