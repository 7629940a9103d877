/*
 * Lists a folder by Windows rules for masks and order. Qt supplies the unsorted names, the mask is
 * matched here against upper-cased text, and the sort comes last.
 */
#include "files/listing.h"

#include <QDir>
#include <algorithm>

#include "rtl/text.h"

namespace qxs::files {
namespace {

// Matches the mask from m against the name from n; both must end together. After a star it calls
// itself for each place where the star's run may end: with "*.C" and "A.B.C" the first point fails
// at B and the second one matches.
bool matchFrom(const QString &name, qsizetype n, const QString &mask, qsizetype m) {
    while (m < mask.size()) {
        const QChar c = mask[m];
        if (c == QLatin1Char('*')) {
            while (m < mask.size() && mask[m] == QLatin1Char('*')) ++m;
            // A star at the end takes whatever is left, even nothing.
            if (m == mask.size()) return true;
            for (qsizetype start = n; start <= name.size(); ++start)
                if (matchFrom(name, start, mask, m)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (c != QLatin1Char('?') && c != name[n]) return false;
        ++n;
        ++m;
    }
    return n == name.size();
}

}  // namespace

bool matchesMask(const QString &name, const QString &mask) {
    // Only this exact mask is special: "A*.*" still needs a dot in the name.
    if (mask == QLatin1String("*.*")) return true;
    return matchFrom(rtl::upperAscii(name), 0, rtl::upperAscii(mask), 0);
}

void sortByName(QStringList &names) {
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int byText = rtl::compareTextAscii(a, b);
        // Names that differ only in case need this second comparison, since std::sort may leave
        // equal items in any order.
        return byText != 0 ? byText < 0 : a < b;
    });
}

QStringList listFolder(const QString &folder, const QString &mask, EntryKind kind) {
    // Without these flags QDir leaves out hidden names and special files.
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind != EntryKind::Folders) filters |= QDir::Files;
    if (kind != EntryKind::Files) filters |= QDir::Dirs;
    QStringList names;
    for (const QString &name : QDir(folder).entryList(filters, QDir::Unsorted))
        if (matchesMask(name, mask)) names << name;
    sortByName(names);
    return names;
}

}  // namespace qxs::files
