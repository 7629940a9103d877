/*
 * Reads a version text out of an ELF file without loading or running it. The file header leads to
 * the table of section names, the names lead to the version's section, and its text is returned
 * only if it is four numbers in range. Every failure on the way ends in an empty result.
 */
#include "files/file_version.h"

#include <elf.h>

#include <QFile>
#include <QRegularExpression>
#include <cstring>

namespace qxs::files {
namespace {

constexpr const char *kSectionName = ".qxs_file_version";
// Sizes come from the file itself, so these limits keep a damaged header from asking for a huge
// read.
constexpr Elf64_Xword kMaxSectionSize = 4096;
constexpr Elf64_Xword kMaxNameTableSize = 1 << 20;

template <typename T>
bool readAt(QFile &file, qint64 offset, T &value) {
    // Fills the value's raw bytes, so T must be a plain structure; a short read counts as failure.
    return file.seek(offset) && file.read(reinterpret_cast<char *>(&value), sizeof value) == sizeof value;
}

QByteArray readSection(QFile &file) {
    Elf64_Ehdr header{};
    // The structures are read as they lie in the file, so only 64-bit little-endian files with the
    // expected entry size fit. The name table's index must lie within the section table.
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    const auto sectionHeader = [&](unsigned index, Elf64_Shdr &section) {
        return readAt(file, static_cast<qint64>(header.e_shoff + index * sizeof(Elf64_Shdr)), section);
    };
    Elf64_Shdr names{};
    if (!sectionHeader(header.e_shstrndx, names) || names.sh_size > kMaxNameTableSize ||
        !file.seek(static_cast<qint64>(names.sh_offset)))
        return {};
    const QByteArray nameTable = file.read(static_cast<qint64>(names.sh_size));
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!sectionHeader(i, section)) return {};
        // The offset must lie inside the bytes really read. QByteArray keeps a zero after its
        // data, so the comparison stops even if the last name has no end.
        if (section.sh_name >= static_cast<Elf64_Word>(nameTable.size()) ||
            std::strcmp(nameTable.constData() + section.sh_name, kSectionName) != 0)
            continue;
        if (section.sh_size > kMaxSectionSize || !file.seek(static_cast<qint64>(section.sh_offset)))
            return {};
        return file.read(static_cast<qint64>(section.sh_size));
    }
    return {};
}

}  // namespace

QString fileVersion(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray section = readSection(file);
    // The section holds a C string, so the text is cut at its first zero byte.
    const QString text =
        QString::fromLatin1(section.constData(), qstrnlen(section.constData(), section.size()));
    static const QRegularExpression fourNumbers(
        QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$"));
    const QRegularExpressionMatch match = fourNumbers.match(text);
    if (!match.hasMatch()) return {};
    // Five digits allow up to 99999, so the pattern alone would let 1.0.0.70000 through.
    for (int i = 1; i <= 4; ++i)
        if (match.captured(i).toInt() > 65535) return {};
    return text;
}

}  // namespace qxs::files
