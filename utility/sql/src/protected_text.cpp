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
    working_ += QChar(kTokenStart);
    working_ += QChar(char16_t(kDigitBase + id / kDigits));
    working_ += QChar(char16_t(kDigitBase + id % kDigits));
}

ProtectedText::ProtectedText(const QString &s) {
    const qsizetype n = s.size();
    working_.reserve(n);
    bool blockCommentsClose = true;  // false once a /* was found without */ after it
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'') {
            qsizetype close = i + 1;
            while (close < n && !(s[close] == u'\'' && (close + 1 >= n || s[close + 1] != u'\''))) {
                close += s[close] == u'\'' ? 2 : 1;
            }
            if (close < n) {
                working_ += c;
                for (qsizetype w = i + 1; w < close;) {
                    if (s[w] == u' ') {
                        working_ += s[w++];
                        continue;
                    }
                    qsizetype end = w;
                    while (end < close && s[end] != u' ') ++end;
                    addToken(QStringView(s).mid(w, end - w));
                    w = end;
                }
                working_ += s[close];
                i = close + 1;
                continue;
            }
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype end = s.indexOf(u'\n', i);
            const bool lineFeed = end >= 0;
            if (!lineFeed) end = n;
            addToken(QStringView(s).mid(i, end - i), lineFeed);
            i = end;
            continue;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*' && blockCommentsClose) {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            if (close >= 0) {
                addToken(QStringView(s).mid(i, close + 2 - i));
                i = close + 2;
                continue;
            }
            blockCommentsClose = false;
        } else if (isPrivateUse(c)) {
            qsizetype end = i;
            while (end < n && isPrivateUse(s[end])) ++end;
            addToken(QStringView(s).mid(i, end - i));
            i = end;
            continue;
        }
        working_ += c;
        ++i;
    }
}

std::optional<QString> ProtectedText::restore(const QString &converted) const {
    QString out;
    out.reserve(converted.size());
    const qsizetype n = converted.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = converted[i];
        if (!isPrivateUse(c)) {
            out += c;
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
