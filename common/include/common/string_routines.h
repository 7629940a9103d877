#pragma once

#include <QChar>
#include <QString>

// Small text routines compiled into most programs: cutting an element out of an XML text, removing
// blanks, counting occurrences and taking one field of a separated text. Positions are 1-based.
namespace qxs::common {

// How SeparaTagXml finds the closing tag of an element.
enum class ClosingTag {
    // "</" followed by the name (the collector library's build).
    LessThanSlash,
    // "/" followed by the name, the "<" taken to stand just before the slash (the stand-alone collector's
    // build and the utility library's export); an earlier "/name", e.g. in an address, ends the element
    // there.
    Slash,
};

// The first element whose name begins with tag (a plain substring search, so "PRICE" matches
// "<PRICE_LIST>"), with its own tags or its content only; tried again with "ns2:" + tag when no closing
// tag is found; empty when not found.
QString SeparaTagXml(const QString &text, const QString &tag, bool withTags,
                     ClosingTag closing = ClosingTag::LessThanSlash);

// The text with every U+0020 removed (also inside it); other white space stays.
QString Alltrim(const QString &text);

// Number of occurrences of sub in text, overlapping ones included; 0 for an empty sub.
int Ocorrencias(const QString &text, const QString &sub);

// Field number `field` (from 1) of text split at separator; consecutive separators delimit empty fields;
// empty for a field that does not exist.
QString SeparaCampos(const QString &text, int field, QChar separator);

}  // namespace qxs::common
