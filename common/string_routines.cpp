#include "common/string_routines.h"

#include <algorithm>
#include <optional>

#include "rtl/text.h"

namespace qxs::common {

namespace {

using rtl::copy;
using rtl::pos;
using rtl::posEx;

// Position of the "<" of the first closing tag of name; 0 when there is none.
int closingTagPos(const QString &text, const QString &name, ClosingTag closing) {
    if (closing == ClosingTag::LessThanSlash) return pos(QStringLiteral("</") + name, text);
    const int slash = pos(QLatin1Char('/') + name, text);
    return slash > 1 ? slash - 1 : 0;
}

// The text between the first ">" at or after the name and the closing tag; nothing when there is no
// closing tag.
std::optional<QString> content(const QString &text, const QString &name, ClosingTag closing) {
    const int close = closingTagPos(text, name, closing);
    if (close == 0) return std::nullopt;
    const int gt = posEx(QStringLiteral(">"), text, pos(name, text));
    if (gt == 0) return QString();
    const int start = gt + 1;
    const int end = close - 1;
    return end < start ? QString() : copy(text, start, end - start + 1);
}

// From the character before the name through the ">" of an exact closing tag of the name; nothing when
// there is no closing tag.
std::optional<QString> element(const QString &text, const QString &name, ClosingTag closing) {
    const int close = closingTagPos(text, name, closing);
    if (close == 0) return std::nullopt;
    const int start = std::max(1, pos(name, text) - 1);
    const int end = close + int(name.size()) + 2;
    return end < start ? QString() : copy(text, start, end - start + 1);
}

}  // namespace

QString SeparaTagXml(const QString &text, const QString &tag, bool withTags, ClosingTag closing) {
    if (tag.isEmpty() || pos(tag, text) == 0) return QString();
    const auto cut = withTags ? element : content;
    std::optional<QString> result = cut(text, tag, closing);
    if (!result) result = cut(text, QStringLiteral("ns2:") + tag, closing);
    return result.value_or(QString());
}

QString Alltrim(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ')) result += c;
    return result;
}

int Ocorrencias(const QString &text, const QString &sub) {
    int count = 0;
    for (int at = pos(sub, text); at != 0; at = posEx(sub, text, at + 1)) ++count;
    return count;
}

QString SeparaCampos(const QString &text, int field, QChar separator) {
    if (field < 1) return {};
    qsizetype start = 0;
    for (int current = 1; current < field; ++current) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0) return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

}  // namespace qxs::common
