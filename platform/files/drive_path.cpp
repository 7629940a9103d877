/*
 * Turns paths written for Windows drives into paths under one local root folder, and tells which
 * texts are such paths. With the root /srv, "C:\Temp\" becomes "/srv/Temp/"; the drive letter is
 * dropped, so C: and D: share the root.
 */
#include "files/drive_path.h"

namespace qxs::files {

QString driveRoot() {
    QString root = qEnvironmentVariable("QXS_DRIVE_ROOT");
    if (root.isEmpty()) root = QStringLiteral("/");
    return root;
}

namespace {

bool hasDriveLetter(const QString &path) {
    // isLetter() also accepts letters outside ASCII, hence the limit on the code.
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 0x80;
}

}  // namespace

QString drivePath(const QString &windowsPath) {
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1String("//"))) return path;  // network path
    const bool hasDrive = hasDriveLetter(path);
    // No separator is needed after the colon: "C:Temp" also goes under the root, though
    // isDrivePath() says no to it.
    if (hasDrive)
        path.remove(0, 2);
    else if (!path.startsWith(QLatin1Char('/')))
        return path;  // relative to the current folder
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    QString root = driveRoot();
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    return root + path;
}

bool isDrivePath(const QString &text) {
    const auto separator = [&](qsizetype i) {
        return i < text.size() && (text[i] == QLatin1Char('\\') || text[i] == QLatin1Char('/'));
    };
    if (hasDriveLetter(text)) return separator(2);
    // A single forward slash is left out, so a local path such as "/home" does not count as a
    // drive path.
    return text.startsWith(QLatin1Char('\\')) && !text.startsWith(QLatin1String("\\\\"));
}

}  // namespace qxs::files
