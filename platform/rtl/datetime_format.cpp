/*
 * Writes a date and time as text by walking a pattern from left to right. formatDateTime() hands
 * the value to a Writer, which splits it into year to millisecond once and then lets write() take
 * one run of equal letters at a time. A letter that stands for a whole format re-enters write()
 * with a pattern from the settings, and every level appends to the same output buffer.
 */
#include "rtl/datetime_format.h"

#include "rtl/text.h"

namespace qxs::rtl {

namespace {

// Nested formats ("c", "ddddd", "t"...) are expanded this deep at most.
constexpr int kMaxNesting = 2;

// Pads with zeros up to the width but never cuts: 7 in width 2 gives "07", while 2024 in width 2
// would stay "2024".
QString number(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// An index outside the list gives empty text, so settings with too few names leave a gap in the
// output.
QString nameAt(const QStringList &names, int index) {
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// mid() shortens the piece near the end of the pattern, so callers need no bounds check of their
// own.
bool startsWithText(const QString &pattern, qsizetype i, const QString &word) {
    return sameTextAscii(pattern.mid(i, word.size()), word);
}

// A pattern with an AM/PM marker writes the hours on the 12-hour clock.
bool usesTwelveHours(const QString &pattern) {
    // Null means outside quotes. Quoted text is skipped so that a literal holding "a/p" does not
    // change the clock.
    QChar quote;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (startsWithText(pattern, i, QStringLiteral("am/pm")) ||
                   startsWithText(pattern, i, QStringLiteral("a/p")) ||
                   startsWithText(pattern, i, QStringLiteral("ampm"))) {
            return true;
        }
    }
    return false;
}

// Keeps only a reference to the settings, so they must outlive it. The output is never cleared, so
// one object serves one formatting.
class Writer {
public:
    Writer(DateTime value, const FormatSettings &settings) : value_(value), settings_(settings) {
        decodeDateTime(value, year_, month_, day_, hour_, minute_, second_, msec_);
    }

    // The 12-hour choice is made for this pattern alone: a marker inside a nested format does not
    // change the hours of the outer one, nor the reverse.
    void write(const QString &pattern, int nesting) {
        const bool twelveHours = usesTwelveHours(pattern);
        // Lets "m" mean minutes right after hours. It starts empty at each nesting level.
        QChar lastToken;
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern.at(i);
            const QChar upper = upperAscii(QString(c)).at(0);
            const qsizetype count = runLength(pattern, i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // An unclosed quote takes the rest of the pattern as literal text; the index then
                // passes the end and the loop stops.
                qsizetype close = pattern.indexOf(c, i + 1);
                if (close < 0) close = pattern.size();
                out_ += pattern.mid(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            // Handled before the switch because the length of a marker is not the length of a run
            // of "a". The last token stays as it was.
            if (upper == QLatin1Char('A')) {
                i += writeMarker(pattern, i);
                continue;
            }
            switch (upper.unicode()) {
                case 'C':
                    writeNested(settings_.shortDateFormat, nesting);
                    // Milliseconds do not count here: half a second past midnight is still written
                    // as a date alone.
                    if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                        out_ += QLatin1Char(' ');
                        writeNested(settings_.longTimeFormat, nesting);
                    }
                    i += 1;
                    break;
                case 'D':
                    // dayOfWeek() counts from 1 and the name lists from 0, hence the subtraction
                    // below.
                    if (count <= 2)
                        out_ += number(day_, int(count));
                    else if (count == 3)
                        out_ += nameAt(settings_.shortDayNames, dayOfWeek(value_) - 1);
                    else if (count == 4)
                        out_ += nameAt(settings_.longDayNames, dayOfWeek(value_) - 1);
                    else if (count == 5)
                        writeNested(settings_.shortDateFormat, nesting);
                    else
                        writeNested(settings_.longDateFormat, nesting);
                    // At most six letters are used up, so a seventh "d" starts a new token and
                    // writes the day number.
                    i += std::min<qsizetype>(count, 6);
                    break;
                case 'M':
                    // In "hh:mm" the last token is still the hour, so the minutes are written; in
                    // "dd/mm" it is the day, so the month is.
                    if (lastToken == QLatin1Char('H') && count <= 2)
                        out_ += number(minute_, int(count));
                    else if (count <= 2)
                        out_ += number(month_, int(count));
                    else if (count == 3)
                        out_ += nameAt(settings_.shortMonthNames, month_ - 1);
                    else
                        out_ += nameAt(settings_.longMonthNames, month_ - 1);
                    i += std::min<qsizetype>(count, 4);
                    break;
                case 'Y':
                    // One or two letters give 2024 as "24", three or more as "2024". The whole run
                    // is consumed, however long.
                    out_ += count <= 2 ? number(year_ % 100, 2) : number(year_, 4);
                    i += count;
                    break;
                case 'H': {
                    int h = hour_;
                    // Hour 0 and hour 12 both become 12, and 13 becomes 1.
                    if (twelveHours) h = h % 12 == 0 ? 12 : h % 12;
                    out_ += number(h, count >= 2 ? 2 : 1);
                    i += std::min<qsizetype>(count, 2);
                    break;
                }
                case 'N':
                    out_ += number(minute_, count >= 2 ? 2 : 1);
                    i += std::min<qsizetype>(count, 2);
                    break;
                case 'S':
                    out_ += number(second_, count >= 2 ? 2 : 1);
                    i += std::min<qsizetype>(count, 2);
                    break;
                case 'Z':
                    // Seven milliseconds give "7" for "z" and "zz", and "007" for "zzz".
                    out_ += number(msec_, count >= 3 ? 3 : 1);
                    i += std::min<qsizetype>(count, 3);
                    break;
                case 'T':
                    writeNested(count >= 2 ? settings_.longTimeFormat : settings_.shortTimeFormat, nesting);
                    i += std::min<qsizetype>(count, 2);
                    break;
                // The slash and the colon stand for the separators of the settings; a literal one
                // has to be quoted in the pattern.
                case '/':
                    out_ += settings_.dateSeparator;
                    i += 1;
                    break;
                case ':':
                    out_ += settings_.timeSeparator;
                    i += 1;
                    break;
                default:
                    out_ += c;
                    i += 1;
                    continue;  // plain text leaves the last token as it was
            }
            // Separators are not remembered, otherwise the colon in "hh:mm" would hide the hour
            // from the "m" that follows.
            if (upper != QLatin1Char('/') && upper != QLatin1Char(':')) lastToken = upper;
        }
    }

    const QString &text() const { return out_; }

private:
    // Letter case is ignored, so "Dd" is one run of two.
    static qsizetype runLength(const QString &pattern, qsizetype i) {
        const QString upper = upperAscii(pattern.mid(i, 1));
        qsizetype j = i;
        while (j < pattern.size() && upperAscii(pattern.mid(j, 1)) == upper) ++j;
        return j - i;
    }

    // Stops formats that refer to themselves: a short date format containing "ddddd" is expanded
    // at levels 1 and 2, and the next request writes nothing.
    void writeNested(const QString &pattern, int nesting) {
        if (nesting < kMaxNesting) write(pattern, nesting + 1);
    }

    // "am/pm" and "a/p" in the case written; "ampm" from the settings; any other "a" is text.
    qsizetype writeMarker(const QString &pattern, qsizetype i) {
        const bool pm = hour_ >= 12;
        if (startsWithText(pattern, i, QStringLiteral("am/pm"))) {
            // Copies the half that applies straight from the pattern, which keeps its letter case;
            // "pm" starts three characters in.
            const qsizetype at = pm ? i + 3 : i;
            out_ += pattern.mid(at, 2);
            return 5;
        }
        if (startsWithText(pattern, i, QStringLiteral("a/p"))) {
            out_ += pattern.at(pm ? i + 2 : i);
            return 3;
        }
        if (startsWithText(pattern, i, QStringLiteral("ampm"))) {
            out_ += pm ? settings_.timePMString : settings_.timeAMString;
            return 4;
        }
        out_ += pattern.at(i);
        return 1;
    }

    // Kept beside the decoded parts because the day of the week is worked out from the whole
    // value.
    DateTime value_;
    const FormatSettings &settings_;
    int year_, month_, day_, hour_, minute_, second_, msec_;
    QString out_;
};

}  // namespace

// An empty pattern acts as "c". With the Brazilian settings, 5 March 2024 at 14:07:09 gives
// "05/03/2024 14:07:09", and at midnight just "05/03/2024".
QString formatDateTime(const QString &pattern, DateTime value, const FormatSettings &settings) {
    Writer writer(value, settings);
    writer.write(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return writer.text();
}

}  // namespace qxs::rtl
