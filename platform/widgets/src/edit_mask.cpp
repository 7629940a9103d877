/*
 * Turns an edit mask of the form "mask;save literals;blank" into Qt's input mask, and notes for
 * each shown position whether it is a literal. The mask is first split into its fields, then the
 * first field is translated character by character. With "/" as the date separator,
 * "!99/99/00;1;_" becomes "00/00/99;_", with positions 2 and 5 marked as literals.
 */
#include "widgets/edit_mask.h"

#include <QStringList>

namespace qxs::widgets {

namespace {

// Characters that Qt's input mask reads as commands: written as literals they need a "\".
bool specialInQt(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb<>!\\[]{};").contains(c);
}

// The mask's fields split at the ";" that no "\" escapes.
QStringList maskFields(const QString &mask) {
    // Starts with one empty field, so an empty mask still has a fields[0]. An escaped pair is
    // copied with its "\" for the translation to read: "a\;b;0" gives "a\;b" and "0".
    QStringList fields{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\' && i + 1 < mask.size()) {
            fields.last() += c;
            fields.last() += mask[++i];
        } else if (c == u';') {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

}  // namespace

EditMask translateEditMask(const QString &mask, const rtl::FormatSettings &settings) {
    EditMask result;
    const QStringList fields = maskFields(mask);
    if (fields.size() > 1) result.saveLiterals = fields[1] != QStringLiteral("0");
    if (fields.size() > 2 && !fields[2].isEmpty()) result.blank = fields[2][0];
    const QString &m = fields[0];
    if (m.isEmpty()) return result;

    QString qt;
    // One flag is added per position on screen, not per character of Qt's mask. The "\" and the
    // case commands take no position, and a flag for them would shift the flags after it.
    const auto literal = [&](QChar c) {
        if (specialInQt(c)) qt += u'\\';
        qt += c;
        result.literal.push_back(true);
    };
    const auto place = [&](QChar c) {
        qt += c;
        result.literal.push_back(false);
    };
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        switch (c.unicode()) {
            case '!':
                break;
            case '<':
                if (i + 1 < m.size() && m[i + 1] == u'>') {
                    qt += u'!';
                    ++i;
                } else {
                    qt += u'<';
                }
                break;
            case '>':
                qt += u'>';
                break;
            case '\\':
                if (i + 1 < m.size()) literal(m[++i]);
                break;
            case 'L': place(u'A'); break;
            case 'l': place(u'a'); break;
            case 'A': place(u'N'); break;
            case 'a': place(u'n'); break;
            case 'C': place(u'X'); break;
            case 'c': place(u'x'); break;
            // The digits swap: in Qt's mask 9 demands a digit and 0 merely allows one.
            case '0': place(u'9'); break;
            case '9': place(u'0'); break;
            case '#': place(u'#'); break;
            case ':': literal(settings.timeSeparator); break;
            case '/': literal(settings.dateSeparator); break;
            case '_': literal(u' '); break;
            default: literal(c); break;
        }
    }
    qt += u';';
    qt += result.blank;
    result.qtMask = qt;
    return result;
}

}  // namespace qxs::widgets
