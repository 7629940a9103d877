#include "text_rules.h"

namespace qxs::sqltext::detail {

int lastPos(const QString &sub, const QString &s) {
    int last = 0;
    for (int p = pos(sub, s); p > 0; p = posEx(sub, s, p + 1)) last = p;
    return last;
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

bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'$' || u == u'#' || u == u'@' || u == u'"' || u >= 0x80;
}

}  // namespace qxs::sqltext::detail
