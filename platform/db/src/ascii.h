#pragma once

#include <QString>

namespace qxs::db::detail {

// Column and parameter names compare ignoring ASCII case only, as the databases do for unquoted names.
inline bool sameNameAscii(const QString &a, const QString &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace qxs::db::detail
