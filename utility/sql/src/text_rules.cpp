#include "text_rules.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qxs::sqltext::detail {

namespace {

char16_t upperUnit(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
}

// The first index at or after from of a or b; -1 when there is none. One pass over the text for both.
qsizetype indexOfEither(QStringView s, qsizetype from, QChar a, QChar b) {
    const auto *p = reinterpret_cast<const char16_t *>(s.data());
    const qsizetype n = s.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    // Sixteen characters at a time; the block that holds one is then read character by character.
    const __m128i va = _mm_set1_epi16(short(a.unicode()));
    const __m128i vb = _mm_set1_epi16(short(b.unicode()));
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 8));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)),
                                          _mm_or_si128(_mm_cmpeq_epi16(y, va), _mm_cmpeq_epi16(y, vb)));
        if (_mm_movemask_epi8(hits) != 0) break;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a.unicode() || p[i] == b.unicode()) return i;
    return -1;
}

// Patterns longer than this are searched for in an upper-cased copy of the text (Qt's search skips ahead).
constexpr qsizetype kLongPattern = 64;

QString replaceIgnoringCase(const QString &s, const QString &oldPattern, const QString &newPattern,
                            bool all) {
    if (oldPattern.isEmpty()) return s;
    if (oldPattern.size() > kLongPattern)
        return rtl::stringReplace(s, oldPattern, newPattern,
                                  all ? rtl::ReplaceAll | rtl::IgnoreCase : rtl::IgnoreCase);
    const QString pattern = up(oldPattern);
    std::vector<qsizetype> found;
    PatternFinder finder(s, pattern, Qt::CaseInsensitive);
    for (qsizetype p = finder.next(0); p >= 0; p = finder.next(p + pattern.size())) {
        found.push_back(p);
        if (!all) break;
    }
    if (found.empty()) return s;
    QString result;
    result.reserve(s.size() + qsizetype(found.size()) * (newPattern.size() - pattern.size()));
    qsizetype start = 0;
    for (const qsizetype p : found) {
        result += QStringView(s).mid(start, p - start);
        result += newPattern;
        start = p + pattern.size();
    }
    result += QStringView(s).mid(start);
    return result;
}

}  // namespace

PatternFinder::PatternFinder(QStringView s, QStringView pattern, Qt::CaseSensitivity cs)
    : s_(s), pattern_(pattern), caseless_(cs == Qt::CaseInsensitive) {
    const qsizetype m = pattern.size();
    const auto unit = [this](QChar c) { return caseless_ ? upperUnit(c) : c.unicode(); };
    // The anchor is the pattern's character met least often in the start of the text (letters in either
    // case when caseless; the first of them on a tie), so that few places are looked at. The characters
    // below 128 are counted in one pass over the sample for all of the pattern's; another character of the
    // pattern in a pass of its own. The count takes longer than a search of as many characters, so it looks
    // at a sixteenth of the text, at least 256 characters and at most 4096 (from 64 K characters on).
    const qsizetype sample = std::min<qsizetype>(s.size(), std::clamp<qsizetype>(s.size() / 16, 256, 4096));
    std::array<qsizetype, 128> ascii{};
    for (qsizetype i = 0; i < sample; ++i)
        if (const char16_t c = unit(s[i]); c < 128) ++ascii[c];
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (qsizetype k = 0; k < m && fewest > 0; ++k) {
        const char16_t c = unit(pattern[k]);
        qsizetype count = 0;
        if (c < 128)
            count = ascii[c];
        else
            for (qsizetype i = 0; i < sample; ++i) count += unit(s[i]) == c;
        if (count < fewest) {
            fewest = count;
            anchor_ = k;
        }
    }
    if (m > 0) {
        upper_ = QChar(unit(pattern[anchor_]));
        lower_ = caseless_ && upper_.unicode() >= u'A' && upper_.unicode() <= u'Z'
                     ? QChar(upper_.unicode() + 32)
                     : upper_;
    }
}

bool PatternFinder::matchesAt(qsizetype start) const {
    const qsizetype m = pattern_.size();
    if (!caseless_) return s_.mid(start, m) == pattern_;
    qsizetype k = 0;
    while (k < m && upperUnit(s_[start + k]) == upperUnit(pattern_[k])) ++k;
    return k == m;
}

qsizetype PatternFinder::next(qsizetype from) {
    const qsizetype m = pattern_.size();
    if (m == 0 || from < 0) return -1;
    qsizetype at = from + anchor_;
    while (true) {
        const qsizetype found =
            upper_ == lower_ ? s_.indexOf(upper_, at) : indexOfEither(s_, at, upper_, lower_);
        if (found < 0) return -1;
        const qsizetype start = found - anchor_;
        if (start + m > s_.size()) return -1;
        if (matchesAt(start)) return start;
        at = found + 1;
    }
}

qsizetype indexIgnoringCase(QStringView s, QStringView pattern, qsizetype from) {
    return PatternFinder(s, pattern, Qt::CaseInsensitive).next(from);
}

qsizetype indexExact(QStringView s, QStringView pattern, qsizetype from) {
    // Qt's own search is quicker on a short text than choosing an anchor.
    constexpr qsizetype kShortText = 4096;
    if (s.size() - from < kShortText || pattern.size() < 2) return s.indexOf(pattern, from);
    return PatternFinder(s, pattern, Qt::CaseSensitive).next(from);
}

QString replaceAll(const QString &s, const QString &oldPattern, const QString &newPattern) {
    return replaceIgnoringCase(s, oldPattern, newPattern, true);
}

QString replaceFirst(const QString &s, const QString &oldPattern, const QString &newPattern) {
    return replaceIgnoringCase(s, oldPattern, newPattern, false);
}

int lastPos(const QString &sub, const QString &s) {
    int last = 0;
    for (int p = pos(sub, s); p > 0; p = posEx(sub, s, p + 1)) last = p;
    return last;
}

bool upperAt(QStringView s, qsizetype i, QLatin1String upperWord) {
    if (i < 0 || i + upperWord.size() > s.size()) return false;
    for (qsizetype k = 0; k < upperWord.size(); ++k) {
        const char16_t c = s[i + k].unicode();
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != char16_t(upperWord[k].unicode())) return false;
    }
    return true;
}

int balancedEnd(const QString &s) {
    int opened = 0;
    int closed = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'(') ++opened;
        if (s[i] == u')') ++closed;
        if (opened > 0 && opened == closed) return i + 1;
    }
    return 0;
}

QString balancedPrefix(const QString &s) {
    const int end = balancedEnd(s);
    return end > 0 ? copy(s, 1, end) : s;
}

qsizetype conditionStart(QStringView s, qsizetype on) {
    qsizetype i = on + 3;
    while (i < s.size() && s[i] <= u' ') ++i;
    return i;
}

bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'$' || u == u'#' || u == u'@' || u == u'"' || u >= 0x80;
}

void reserveForWriting(QString &text, qsizetype size) {
    text.reserve(size);
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kOwnMapping = std::uintptr_t(32) << 20;  // glibc's largest mmap threshold
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const auto bytes = std::uintptr_t(text.capacity()) * sizeof(QChar);
    if (bytes <= kOwnMapping) return;
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // Only advice: where it is refused, the pages come as they would have.
    if (last > first) ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace qxs::sqltext::detail
