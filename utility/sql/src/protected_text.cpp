/*
 * Sets aside the words of string literals, comments and private-use characters, each as a
 * three-character token, so that a conversion can work on the rest of the text. The constructor
 * fills the working text and the token list in one pass, and restore writes the originals back
 * into the converted text. A token carries only its index in that list, so restore must be called
 * on the object that made it.
 */
#include "protected_text.h"

namespace qxs::sqltext::detail {
namespace {

constexpr char16_t kTokenStart = 0xE000;
constexpr char16_t kDigitBase = 0xE100;
constexpr int kDigits = 4096;  // two digits number up to 16 777 216 tokens

bool isPrivateUse(QChar c) {
    return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
}

}  // namespace

void ProtectedText::addToken(QStringView text, bool lineFeedAfter) {
    const auto id = int(tokens_.size());
    tokens_.push_back({text.toString(), lineFeedAfter});
    // Digits run from 0xE100 to 0xF0FF, so none can be taken for the start character; token 5000
    // gets the digits 1 and 904.
    working_ += QChar(kTokenStart);
    working_ += QChar(char16_t(kDigitBase + id / kDigits));
    working_ += QChar(char16_t(kDigitBase + id % kDigits));
}

ProtectedText::ProtectedText(const QString &s) {
    const qsizetype n = s.size();
    qsizetype copied = 0;  // s up to here is in the working text, tokens written
    const auto copyUpTo = [&](qsizetype end) {
        if (working_.isEmpty()) working_.reserve(n);
        working_ += QStringView(s).mid(copied, end - copied);
        copied = end;
    };
    const auto token = [&](qsizetype from, qsizetype end, bool lineFeedAfter = false) {
        copyUpTo(from);
        addToken(QStringView(s).mid(from, end - from), lineFeedAfter);
        copied = end;
    };
    bool blockCommentsClose = true;  // false once a /* was found without */ after it
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'') {
            qsizetype close = i + 1;
            // A doubled quote is skipped as a pair, so 'a''b' is one literal. An unclosed quote
            // stays as an ordinary character, and scanning goes on right after it.
            while (close < n && !(s[close] == u'\'' && (close + 1 >= n || s[close + 1] != u'\''))) {
                close += s[close] == u'\'' ? 2 : 1;
            }
            if (close < n) {
                // The quotes and the blanks between the literal's words stay; each word is a token.
                for (qsizetype w = i + 1; w < close;) {
                    if (s[w] == u' ') {
                        ++w;
                        continue;
                    }
                    qsizetype end = w;
                    while (end < close && s[end] != u' ') ++end;
                    token(w, end);
                    w = end;
                }
                i = close + 1;
                continue;
            }
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype end = s.indexOf(u'\n', i);
            const bool lineFeed = end >= 0;
            if (!lineFeed) end = n;
            // The line feed stays outside the token; the flag lets restore put one back if the
            // conversion dropped it, or the text that follows would join the comment.
            token(i, end, lineFeed);
            i = end;
            continue;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*' && blockCommentsClose) {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            if (close >= 0) {
                token(i, close + 2);
                i = close + 2;
                continue;
            }
            blockCommentsClose = false;
        } else if (isPrivateUse(c)) {
            // Private-use characters of the input become tokens too, so that those in the working
            // text belong to tokens alone.
            qsizetype end = i;
            while (end < n && isPrivateUse(s[end])) ++end;
            token(i, end);
            i = end;
            continue;
        }
        ++i;
    }
    if (any()) copyUpTo(n);
}

// Gives nothing when a private-use character is not part of a complete token with a known number.
// Tokens may be moved or repeated, since each one found is written out; one that has disappeared
// is not reported.
std::optional<QString> ProtectedText::restore(const QString &converted) const {
    QString out;
    out.reserve(converted.size());
    const qsizetype n = converted.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = converted[i];
        if (!isPrivateUse(c)) {
            qsizetype end = i + 1;
            while (end < n && !isPrivateUse(converted[end])) ++end;
            out += QStringView(converted).mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c != QChar(kTokenStart) || i + 2 >= n) return std::nullopt;
        const int high = converted[i + 1].unicode() - kDigitBase;
        const int low = converted[i + 2].unicode() - kDigitBase;
        if (high < 0 || high >= kDigits || low < 0 || low >= kDigits) return std::nullopt;
        const auto id = std::size_t(high) * kDigits + std::size_t(low);
        if (id >= tokens_.size()) return std::nullopt;
        out += tokens_[id].text;
        i += 2;
        if (tokens_[id].lineFeedAfter && i + 1 < n && converted[i + 1] != u'\n') out += u'\n';
    }
    return out;
}

}  // namespace qxs::sqltext::detail
