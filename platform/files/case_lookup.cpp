/*
 * Finds files whose spelling on disk may differ in case from the one asked for. The path resolver
 * walks the path from left to right and looks up each name in the folder resolved so far, so a
 * corrected folder name is used for everything below it.
 */
#include "files/case_lookup.h"

#include <QDir>
#include <QFileInfo>

#include "files/listing.h"
#include "rtl/text.h"

namespace qxs::files {
namespace {

// An empty folder gives the bare name, so a relative path stays relative.
QString join(const QString &folder, const QString &name) {
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

}  // namespace

QString findCaseInsensitive(const QString &folder, const QString &name) {
    if (name.isEmpty()) return {};
    const QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QString exact = join(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    QStringList candidates;
    for (const QString &entry :
         QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (rtl::sameTextAscii(entry, name)) candidates << entry;
    if (candidates.isEmpty()) return {};
    // Makes the choice independent of the listing's order: asked for ABC, Abc comes before abc
    // because capitals have the lower code units.
    sortByName(candidates);
    return join(folder, candidates.first());
}

QString resolveCaseInsensitive(const QString &path) {
    const QStringList names = path.split(QLatin1Char('/'));
    QString resolved = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    bool found = true;
    for (const QString &name : names) {
        // Leading, doubled and final slashes give empty names, so the final slash is put back
        // after the loop.
        if (name.isEmpty()) continue;
        QString next;
        // After the first missing name nothing more is searched; "." and ".." are taken as they
        // are and do not end the search.
        if (found && name != QLatin1String(".") && name != QLatin1String("..")) {
            next = findCaseInsensitive(resolved, name);
            found = !next.isEmpty();
        }
        if (next.isEmpty()) next = join(resolved, name);
        resolved = next;
    }
    if (path.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
    return resolved;
}

}  // namespace qxs::files
