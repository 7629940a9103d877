#include "settings/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <optional>

#include "files/file_stamp.h"
#include "files/posix_file.h"
#include "rtl/text.h"

namespace qxs::settings {
namespace {

// How many names of a key path make its file; deeper names are groups inside the file.
constexpr int kNamesInFileName = 3;

// Sorts names as the registry lists keys: a-z compared without case, then by code unit for a stable order.
void sortNames(QStringList &names) {
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int byText = rtl::compareTextAscii(a, b);
        return byText != 0 ? byText < 0 : a < b;
    });
}

QStringList splitKeyPath(const QString &keyPath) {
    QString path = keyPath;
    while (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
    if (path.isEmpty()) return {};
    const QStringList names = path.split(QLatin1Char('\\'));
    for (const QString &name : names) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
            throw SettingsError("invalid settings key path: " + keyPath.toStdString());
    }
    return names;
}

void checkValueName(const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        throw SettingsError("invalid settings value name: " + name.toStdString());
}

// The stored spelling of a name among candidates, compared without case; empty when absent.
QString storedSpelling(const QStringList &candidates, const QString &name) {
    QString found;
    for (const QString &candidate : candidates) {
        if (candidate == name) return candidate;
        if (found.isEmpty() && rtl::sameTextAscii(candidate, name)) found = candidate;
    }
    return found;
}

// Resolves the group path against the file's groups. With forWrite, a missing name keeps the caller's
// spelling; otherwise a missing name gives nullopt.
std::optional<QString> resolveGroup(QSettings &settings, const QString &group, bool forWrite) {
    if (group.isEmpty()) return QString();
    QString resolved;
    for (const QString &name : group.split(QLatin1Char('/'))) {
        settings.beginGroup(resolved);
        const QString stored = storedSpelling(settings.childGroups(), name);
        settings.endGroup();
        if (stored.isEmpty() && !forWrite) return std::nullopt;
        if (!resolved.isEmpty()) resolved += QLatin1Char('/');
        resolved += stored.isEmpty() ? name : stored;
    }
    return resolved;
}

QString storedValueName(QSettings &settings, const QString &group, const QString &name) {
    settings.beginGroup(group);
    const QString stored = storedSpelling(settings.childKeys(), name);
    settings.endGroup();
    return stored;
}

QString variantText(const QVariant &value) {
    // A hand-edited value with unquoted commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Qt's settings cache takes a file's size and time after it has read the file. A writer that replaced the
// file between the two would leave the reader holding the old values under the new file's stamp, which Qt
// then takes for current: that process would not see the value written (and create it a second time), or
// would write back what it had. So Qt reads a file under a shared lock of its folder, and a writer
// replaces it under an exclusive one, which also serialises the writers of the folder's files across
// processes and threads. A reader whose folder cannot be opened reads without the lock.
class FolderLock {
public:
    FolderLock(const QString &file, bool exclusive)
        : fd_(::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        locked_ = fd_.valid() && (exclusive ? files::lockExclusive(fd_.get()) : files::lockShared(fd_.get()));
    }
    bool locked() const { return locked_; }

private:
    files::FileDescriptor fd_;
    bool locked_ = false;
};

// Creates the folder of a settings file; the file's path.
const QString &withFolder(const QString &file) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw SettingsError("cannot create the settings folder of " + file.toStdString());
    return file;
}

// A writer's hold on a file. A process that has read a file reads it again only when its size or its
// modification time (to the millisecond) has changed, and file times advance in clock ticks: a rewrite of
// the same size within one tick would go unseen by the readers, and by a writer of another process that
// then writes back what it had. So a file rewritten under the lock gets a modification time at least a
// millisecond past the one it had.
class FileWriteLock {
public:
    explicit FileWriteLock(const QString &file) : path_(file), folder_(withFolder(file), true) {
        if (!folder_.locked()) throw SettingsError("cannot lock the settings folder of " + file.toStdString());
        before_ = files::stampOf(path_);
    }
    ~FileWriteLock() {
        const auto after = files::stampOf(path_);
        if (!before_ || !after || *after == *before_) return;
        constexpr qint64 kMs = 1000000;
        if (after->modifiedNs / kMs > before_->modifiedNs / kMs) return;
        const qint64 later = (before_->modifiedNs / kMs + 1) * kMs;
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000000000), long(later % 1000000000)}};
        // Best effort: the value is written all the same.
        ::utimensat(AT_FDCWD, QFile::encodeName(path_).constData(), times, 0);
    }

private:
    QString path_;
    FolderLock folder_;
    std::optional<files::FileStamp> before_;
};

void syncOrThrow(QSettings &settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw SettingsError("cannot write the settings file " + settings.fileName().toStdString());
}

mode_t modeFor(FileAccess access) {
    return access == FileAccess::OwnerOnly ? 0600 : 0640;
}

// A settings file that exists but that this user may not read (a secret of another user) is an error, not
// a missing value: the caller would otherwise go on with its defaults without a word.
void checkReadable(const QString &file) {
    const QFileInfo info(file);
    if (info.exists() && !info.isReadable())
        throw SettingsError("no permission to read the settings file " + file.toStdString());
}

}  // namespace

QString hiveFolder(Hive hive) {
    const QString root = qEnvironmentVariable("QXS_SETTINGS_ROOT");
    if (!root.isEmpty()) return root + (hive == Hive::Machine ? "/machine" : "/user");
    if (hive == Hive::Machine) return QStringLiteral("/etc/qorv");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
    return config + "/qorv";
}

KeyLocation locateKey(Hive hive, const QString &keyPath) {
    KeyLocation location;
    location.names = splitKeyPath(keyPath);
    const QString base = hiveFolder(hive);
    if (location.names.isEmpty()) {
        location.folder = base;
        return location;
    }
    QStringList fileNames;
    for (int i = 0; i < std::min<int>(kNamesInFileName, location.names.size()); ++i)
        fileNames << rtl::lowerAscii(location.names[i]);
    const QString stem = base + QLatin1Char('/') + fileNames.join(QLatin1Char('/'));
    location.file = stem + QLatin1String(".ini");
    if (location.names.size() < kNamesInFileName)
        location.folder = stem;
    else
        location.group = location.names.mid(kNamesInFileName).join(QLatin1Char('/'));
    return location;
}

bool Registry::keyExists(const QString &keyPath) const {
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty()) return true;
    if (!location.folder.isEmpty() && QFileInfo(location.folder).isDir()) return true;
    if (!QFileInfo::exists(location.file)) return false;
    checkReadable(location.file);
    const FolderLock reading(location.file, false);
    QSettings settings(location.file, QSettings::IniFormat);
    return resolveGroup(settings, location.group, false).has_value();
}

bool Registry::valueExists(const QString &keyPath, const QString &name) const {
    return readString(keyPath, name).has_value();
}

std::optional<QString> Registry::readString(const QString &keyPath, const QString &name) const {
    checkValueName(name);
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty() || !QFileInfo::exists(location.file)) return std::nullopt;
    checkReadable(location.file);
    const FolderLock reading(location.file, false);
    QSettings settings(location.file, QSettings::IniFormat);
    const auto group = resolveGroup(settings, location.group, false);
    if (!group) return std::nullopt;
    const QString stored = storedValueName(settings, *group, name);
    if (stored.isEmpty()) return std::nullopt;
    settings.beginGroup(*group);
    return variantText(settings.value(stored));
}

QString Registry::readString(const QString &keyPath, const QString &name, const QString &fallback) const {
    return readString(keyPath, name).value_or(fallback);
}

std::optional<qint32> Registry::readInteger(const QString &keyPath, const QString &name) const {
    const auto text = readString(keyPath, name);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint32 value = rtl::trim(*text).toInt(&ok);
    if (!ok)
        throw SettingsError("settings value " + name.toStdString() + " of " + keyPath.toStdString() +
                            " is not a whole number: " + text->toStdString());
    return value;
}

qint32 Registry::readInteger(const QString &keyPath, const QString &name, qint32 fallback) const {
    return readInteger(keyPath, name).value_or(fallback);
}

void Registry::writeString(const QString &keyPath, const QString &name, const QString &value) {
    checkValueName(name);
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty()) throw SettingsError("values cannot be written at the root of a hive");
    FileWriteLock lock(location.file);
    QSettings settings(location.file, QSettings::IniFormat);
    const QString group = *resolveGroup(settings, location.group, true);
    const QString stored = storedValueName(settings, group, name);
    settings.beginGroup(group);
    settings.setValue(stored.isEmpty() ? name : stored, value);
    settings.endGroup();
    syncOrThrow(settings);
}

void Registry::writeInteger(const QString &keyPath, const QString &name, qint32 value) {
    writeString(keyPath, name, QString::number(value));
}

void Registry::writeSecret(const QString &keyPath, const QString &name, const QString &value,
                           FileAccess access) {
    protect(keyPath, access);
    writeString(keyPath, name, value);
}

bool Registry::deleteValue(const QString &keyPath, const QString &name) {
    checkValueName(name);
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty() || !QFileInfo::exists(location.file)) return false;
    FileWriteLock lock(location.file);
    QSettings settings(location.file, QSettings::IniFormat);
    const auto group = resolveGroup(settings, location.group, false);
    if (!group) return false;
    const QString stored = storedValueName(settings, *group, name);
    if (stored.isEmpty()) return false;
    settings.beginGroup(*group);
    settings.remove(stored);
    settings.endGroup();
    syncOrThrow(settings);
    return true;
}

bool Registry::deleteKey(const QString &keyPath) {
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty()) throw SettingsError("the root of a hive cannot be deleted");
    if (!location.group.isEmpty()) {
        if (!QFileInfo::exists(location.file)) return false;
        FileWriteLock lock(location.file);
        QSettings settings(location.file, QSettings::IniFormat);
        const auto group = resolveGroup(settings, location.group, false);
        if (!group) return false;
        settings.remove(*group);
        syncOrThrow(settings);
        return true;
    }
    FileWriteLock lock(location.file);
    bool deleted = false;
    if (QFileInfo::exists(location.file)) {
        if (!QFile::remove(location.file))
            throw SettingsError("cannot delete the settings file " + location.file.toStdString());
        deleted = true;
    }
    if (!location.folder.isEmpty() && QFileInfo(location.folder).isDir()) {
        if (!QDir(location.folder).removeRecursively())
            throw SettingsError("cannot delete the settings folder " + location.folder.toStdString());
        deleted = true;
    }
    return deleted;
}

QStringList Registry::subkeys(const QString &keyPath) const {
    const KeyLocation location = locateKey(hive_, keyPath);
    QStringList names;
    if (!location.folder.isEmpty()) {
        const QFileInfoList entries =
            QDir(location.folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            QString name;
            if (entry.isDir())
                name = entry.fileName();
            else if (entry.fileName().endsWith(QLatin1String(".ini")))
                name = entry.completeBaseName();
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !names.contains(name)) names << name;
        }
    } else if (QFileInfo::exists(location.file)) {
        checkReadable(location.file);
        const FolderLock reading(location.file, false);
        QSettings settings(location.file, QSettings::IniFormat);
        const auto group = resolveGroup(settings, location.group, false);
        if (group) {
            settings.beginGroup(*group);
            names = settings.childGroups();
        }
    }
    sortNames(names);
    return names;
}

QStringList Registry::valueNames(const QString &keyPath) const {
    const KeyLocation location = locateKey(hive_, keyPath);
    QStringList names;
    if (!location.file.isEmpty() && QFileInfo::exists(location.file)) {
        checkReadable(location.file);
        const FolderLock reading(location.file, false);
        QSettings settings(location.file, QSettings::IniFormat);
        const auto group = resolveGroup(settings, location.group, false);
        if (group) {
            settings.beginGroup(*group);
            names = settings.childKeys();
        }
    }
    sortNames(names);
    return names;
}

void Registry::protect(const QString &keyPath, FileAccess access) {
    const KeyLocation location = locateKey(hive_, keyPath);
    if (location.file.isEmpty()) throw SettingsError("the root of a hive has no file to protect");
    FileWriteLock lock(location.file);
    const QByteArray path = QFile::encodeName(location.file);
    const mode_t mode = modeFor(access);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) throw SettingsError("cannot create the settings file " + location.file.toStdString());
    const bool changed = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!changed) throw SettingsError("cannot restrict the settings file " + location.file.toStdString());
}

QString Registry::filePath(const QString &keyPath) const {
    return locateKey(hive_, keyPath).file;
}

}  // namespace qxs::settings
