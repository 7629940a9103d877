#pragma once

#include <QList>
#include <QString>

// The programs' own ini files (the collector's "Colektra.ini", the message engine's ini), read as the
// platform's ini reader reads them:
//
//   [CONEXAO]
//   TIPO=INTERBASE
//   ;USUARIO=ignored      a line beginning with ";" is a comment
//
// Section and key names compare without the case of a-z; the first occurrence of a key in a section wins
// (also across two sections of the same name); names and values are trimmed; values are literal (",", "%",
// ";", '"' and "\" are text). The text is read as UTF-8 when it is valid UTF-8, otherwise in code page
// 1252. A missing or unreadable file, section or key gives an empty value.
namespace qxs::common {

class IniFile {
public:
    // Reads the file once.
    explicit IniFile(const QString &path);

    // The value of the key in the section; empty when missing.
    QString ReadString(const QString &section, const QString &key) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    QList<Entry> entries_;
};

}  // namespace qxs::common
