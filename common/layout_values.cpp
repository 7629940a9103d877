/*
 * Swaps the characters that carry meaning in layout text for private-use code points and back, and
 * escapes text for XML. GuardaValorLayout hides those characters in a value and
 * RestauraValorLayout brings them back; both index the same table, so its order fixes the mapping
 * for the two directions. The two XML escapers share one routine, which leaves references already
 * in the text as they are and differs between them in the double quote alone.
 */
#include "common/layout_values.h"

#include <algorithm>

namespace qxs::common {

namespace {

// The syntax characters, in the order of their stand-ins.
constexpr char16_t kSintaxe[] = u"\\;|[]&<";
constexpr char16_t kPrimeiroSubstituto = 0xE000;
// Leaves out the literal's terminating zero, so 7 characters map to U+E000 through U+E006;
// counting it would make U+0000 a syntax character too.
constexpr int kQuantidade = int(sizeof(kSintaxe) / sizeof(kSintaxe[0])) - 1;

bool digito(QChar c, bool hexa) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (hexa && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

bool letraAscii(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// "&name;", "&#123;" or "&#x1F;" begins at position i.
bool comecaReferencia(const QString &text, qsizetype i) {
    qsizetype j = i + 1;
    if (j < text.size() && text.at(j) == u'#') {
        ++j;
        const bool hexa = j < text.size() && (text.at(j) == u'x' || text.at(j) == u'X');
        if (hexa) ++j;
        const qsizetype inicio = j;
        while (j < text.size() && digito(text.at(j), hexa)) ++j;
        // At least one digit and the closing semicolon are required, so "&#;" and "&#x;" do not
        // count as references.
        return j > inicio && j < text.size() && text.at(j) == u';';
    }
    const qsizetype inicio = j;
    while (j < text.size() && (letraAscii(text.at(j)) || digito(text.at(j), false) || text.at(j) == u'_'))
        ++j;
    return j > inicio && letraAscii(text.at(inicio)) && j < text.size() && text.at(j) == u';';
}

// Example: "a&b &lt; <" becomes "a&amp;b &lt; &lt;", because "&b " has no semicolon after the name
// while "&lt;" is already a reference.
QString escapa(const QString &text, bool atributo) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&' && !comecaReferencia(text, i))
            out += QStringLiteral("&amp;");
        else if (c == u'"' && atributo)
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

bool sintaxe(QChar c) {
    for (int k = 0; k < kQuantidade; ++k)
        if (c.unicode() == kSintaxe[k]) return true;
    return false;
}

bool substituto(QChar c) {
    const int k = int(c.unicode()) - int(kPrimeiroSubstituto);
    return k >= 0 && k < kQuantidade;
}

}  // namespace

QString GuardaValorLayout(const QString &value) {
    if (std::none_of(value.cbegin(), value.cend(), sintaxe)) return value;
    QString out = value;
    for (QChar &c : out)
        for (int k = 0; k < kQuantidade; ++k)
            if (c.unicode() == kSintaxe[k]) c = QChar(char16_t(kPrimeiroSubstituto + k));
    return out;
}

QString RestauraValorLayout(const QString &text) {
    if (std::none_of(text.cbegin(), text.cend(), substituto)) return text;
    QString out = text;
    for (QChar &c : out) {
        const int k = int(c.unicode()) - int(kPrimeiroSubstituto);
        if (k >= 0 && k < kQuantidade) c = QChar(kSintaxe[k]);
    }
    return out;
}

QString EscapaTextoXml(const QString &text) {
    return escapa(text, false);
}

QString EscapaAtributoXml(const QString &text) {
    return escapa(text, true);
}

}  // namespace qxs::common
