#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The machine's and the user's settings, kept as ini files that a person can find and edit.
//
// A key path such as `Software\Qorv\QxS` names a file and a group inside it: the first three names of the
// path, in lower case, make the file (`software/qorv/qxs.ini` under the hive's folder) and the rest of the
// path the group (`SYSTEM\CurrentControlSet\Services\USrvQxS` is the group [USrvQxS] of
// `system/currentcontrolset/services.ini`). Key and value names are compared without regard to the case of
// a-z, as the registry compares them; a new name is written as the caller spells it. Values are texts or
// 32-bit whole numbers, both stored as plain text. Writers hold a lock per file, so several processes can
// write the same file and keep each other's values.
namespace qxs::settings {

enum class Hive { Machine, User };

// Who may read a file that holds a secret: the owner only (0600) or also the file's group (0640, for files
// that the operators' programs must read; the group is the folder's when the folder has the set-group-id
// bit).
enum class FileAccess { OwnerOnly, OwnerAndGroup };

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The hive's folder: $QXS_SETTINGS_ROOT/machine and $QXS_SETTINGS_ROOT/user when that variable is set,
// otherwise /etc/qorv for the machine and $XDG_CONFIG_HOME/qorv (~/.config/qorv) for the user.
QString hiveFolder(Hive hive);

// Where a key lives. `file` is empty for the hive's root (an empty key path).
struct KeyLocation {
    QString file;       // the ini file holding the key's values
    QString group;      // group inside the file, "/"-separated; empty for the file's own values
    QString folder;     // folder holding the files of the key's subkeys (keys of fewer than three names)
    QStringList names;  // the key path's names as given
};

// Throws SettingsError for a path with an empty name, ".", "..", or a "/" in a name.
KeyLocation locateKey(Hive hive, const QString &keyPath);

class Registry {
public:
    explicit Registry(Hive hive) : hive_(hive) {}
    Hive hive() const { return hive_; }

    // A key exists when it holds a value or a subkey (an empty key is not kept).
    bool keyExists(const QString &keyPath) const;
    bool valueExists(const QString &keyPath, const QString &name) const;

    // Readers throw SettingsError when the key's file exists but this user may not read it.
    std::optional<QString> readString(const QString &keyPath, const QString &name) const;
    QString readString(const QString &keyPath, const QString &name, const QString &fallback) const;
    // Throws SettingsError when the stored text is not a 32-bit whole number.
    std::optional<qint32> readInteger(const QString &keyPath, const QString &name) const;
    qint32 readInteger(const QString &keyPath, const QString &name, qint32 fallback) const;

    // Writers throw SettingsError when the file cannot be written.
    void writeString(const QString &keyPath, const QString &name, const QString &value);
    void writeInteger(const QString &keyPath, const QString &name, qint32 value);
    // Restricts the key's file (see protect) before the value reaches it.
    void writeSecret(const QString &keyPath, const QString &name, const QString &value,
                     FileAccess access = FileAccess::OwnerOnly);

    // False when there was nothing to delete.
    bool deleteValue(const QString &keyPath, const QString &name);
    // Deletes the key with its values and every subkey below it.
    bool deleteKey(const QString &keyPath);

    // Names of the direct subkeys, in name order (a-z compared without case, as the registry lists them).
    // Above the file level (keys of fewer than three names) the names are the files' and folders', in lower
    // case.
    QStringList subkeys(const QString &keyPath) const;
    // Names of the key's values, in name order.
    QStringList valueNames(const QString &keyPath) const;

    // Gives the key's file mode 0600 (or 0640), creating it empty when missing; later writes keep the mode.
    void protect(const QString &keyPath, FileAccess access);
    QString filePath(const QString &keyPath) const;

private:
    Hive hive_;
};

}  // namespace qxs::settings
