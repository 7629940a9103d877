/*
 * Loads a whole INI text into a list of entries when the object is built and answers each look-up
 * by scanning that list in file order, so the first of two equal keys wins and later changes to
 * the file are not seen.
 */
#include "common/ini_file.h"

#include <QFile>
#include <QStringConverter>

#include "rtl/codepage.h"

namespace qxs::common {

namespace {

QString textoDoArquivo(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // One byte sequence that is not UTF-8 sends the whole file, not just the bad part, through the
    // single-byte code page.
    if (!utf8.hasError()) return text;
    return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
}

}  // namespace

IniFile::IniFile(const QString &path) {
    QString secao;
    bool temSecao = false;
    for (QString line : textoDoArquivo(path).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype fim = line.indexOf(QLatin1Char(']'));
            temSecao = fim > 0;
            secao = temSecao ? line.mid(1, fim - 1).trimmed() : QString();
            continue;
        }
        const qsizetype igual = line.indexOf(QLatin1Char('='));
        // Keys ahead of a valid section header are dropped; "a=b=c" gives key "a" and value "b=c".
        if (!temSecao || igual <= 0 || line.startsWith(QLatin1Char(';'))) continue;
        entries_.append({secao, line.left(igual).trimmed(), line.mid(igual + 1).trimmed()});
    }
}

QString IniFile::ReadString(const QString &section, const QString &key) const {
    for (const Entry &entry : entries_) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
            entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return {};
}

}  // namespace qxs::common
