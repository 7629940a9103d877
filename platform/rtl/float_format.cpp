/*
 * Writes floating-point numbers as text, in a few set styles or by a pattern with sections for
 * positive, negative and zero. Both ways pass through toDecimal(), which turns the magnitude into
 * digits and an exponent and does the rounding; the writers after it only place digits, and the
 * sign is taken from the original value. The public functions answer NaN and infinity first,
 * because toDecimal() needs a finite value. A pattern is split into sections, the chosen one is
 * measured by analyse(), and render() then walks its text again to fill in the digits.
 */
#include "rtl/float_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qxs::rtl {

namespace {

// A double holds any decimal number of 15 significant digits faithfully, so 0.1 is written without
// trailing noise.
constexpr int kGeneralPrecision = 15;
// Upper bound for the precision a caller may ask for, and the number of digits toDecimal()
// produces before it rounds.
constexpr int kMaxPrecision = 18;
// Beyond this many whole digits the pattern writer falls back to the general format.
constexpr int kMaxFixedExponent = 18;
// "decimals" value that leaves the places after the point unlimited.
constexpr int kNoDecimalLimit = 9999;

// A magnitude as 0.d1d2d3... x 10^exponent; no trailing zeros in digits; zero has no digits.
struct Decimal {
    // 1234.5 is "12345" with exponent 4, and 0.05 is "5" with exponent -1.
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};

// Keeps the first `count` digits, rounding half away from zero on the decimal digits.
void roundDigits(Decimal &d, int count) {
    // A negative count means the value begins beyond the place after the last one kept, so it
    // rounds to zero: 0.0004 at two decimals gives -3 + 2 = -1.
    if (count < 0) {
        d = Decimal{};
        return;
    }
    // Nothing to drop. This also covers zero and keeps the read of the next digit inside the
    // string.
    if (count >= int(d.digits.size())) return;
    const bool up = d.digits[std::size_t(count)] >= '5';
    d.digits.resize(std::size_t(count));
    if (up) {
        // Carries through the nines. If no digit is left to raise, a new leading 1 is added and
        // the exponent grows: 9.99 at two digits goes from "99" to "100" with exponent 2, which is
        // 10. With a count of 0 the same path turns 0.006 at two decimals into 0.01.
        int i = count - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') d.digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero must have exponent 0, since callers compare the exponent without asking first whether
    // the value is zero.
    if (d.digits.empty()) d.exponent = 0;
}

// The magnitude of a finite value taken to 18 significant digits (as the value stands in extended
// precision), then rounded to `precision` significant digits or to `decimals` places after the point,
// whichever keeps fewer digits.
Decimal toDecimal(long double value, int precision, int decimals) {
    Decimal d;
    value = std::fabs(value);
    if (value == 0) return d;
    char buffer[64];
    // The precision counts digits after the point, so 17 of them plus the leading one make 18.
    // std::to_chars ignores the locale, so the point is a point, and it writes no terminating
    // null, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      kMaxPrecision - 1);
    const std::string text(buffer, result.ptr);  // "d.ddddddddddddddddde+XX"
    const std::size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    // Scientific text has one digit before the point and Decimal has none, hence the extra 1:
    // 1234.5 is e+03 here and exponent 4 there.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // One rounding only, at whichever limit comes first: a double just below a half (2.675 is
    // 2.67499999999999982...) rounds down, as the value stands.
    precision = std::clamp(precision, 1, kMaxPrecision);
    // Places after the point become a count of significant digits by adding the exponent:
    // 1234.5678 at two decimals keeps 4 + 2 = 6 digits, giving 1234.57.
    roundDigits(d, decimals < kNoDecimalLimit ? std::min(precision, d.exponent + decimals) : precision);
    return d;
}

QString specialValue(long double value) {
    // NaN has to be tested first: it compares false with 0 and would come out as "INF".
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString digitsText(const std::string &digits) {
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

// The minus sign is always written, the plus sign only on request; the width excludes the sign, so
// 5 with two digits and a sign gives "+05".
QString exponentText(int exponent, bool alwaysSign, int minDigits) {
    QString digits = QString::number(std::abs(exponent));
    if (digits.size() < minDigits) digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
    if (exponent < 0) return QLatin1Char('-') + digits;
    return alwaysSign ? QLatin1Char('+') + digits : digits;
}

// "d,ddd" followed by "E" and the exponent; the mantissa shows at least minDigits digits.
QString scientific(const Decimal &d, int minDigits, bool alwaysSign, int exponentDigits, QChar separator) {
    // Zero has no digits of its own, so a "0" is put in for the mantissa.
    std::string digits = d.isZero() ? std::string("0") : d.digits;
    if (int(digits.size()) < minDigits) digits.append(std::size_t(minDigits) - digits.size(), '0');
    QString text = QChar(QLatin1Char(digits[0]));
    if (digits.size() > 1) text += separator + digitsText(digits.substr(1));
    // One less than the stored exponent, because one digit now stands before the point: "12345"
    // with exponent 4 becomes 1,2345E3 with a comma separator. Zero keeps exponent 0.
    return text + QLatin1Char('E') +
           exponentText(d.isZero() ? 0 : d.exponent - 1, alwaysSign, exponentDigits);
}

// Whole digits of the magnitude (no leading zeros; empty below 1).
std::string wholeDigits(const Decimal &d) {
    if (d.exponent <= 0) return {};
    std::string whole = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), std::size_t(d.exponent)));
    // Puts back zeros that were stripped from the end of the digits: 1200 is held as "12" with
    // exponent 4.
    whole.append(std::size_t(d.exponent) - whole.size(), '0');
    return whole;
}

// Whole digits as written before the point: "0" below 1. (Made, not assigned: GCC 12 warns, -Wrestrict, on
// assigning a literal to the string that wholeDigits returned.)
std::string wholeDigitsOrZero(const Decimal &d) {
    return d.exponent > 0 ? wholeDigits(d) : std::string(1, '0');
}

// Digits after the point (the zeros right after it included).
std::string fractionDigits(const Decimal &d) {
    if (d.isZero()) return {};
    if (d.exponent >= int(d.digits.size())) return {};
    if (d.exponent >= 0) return d.digits.substr(std::size_t(d.exponent));
    // Below 0.1 the negative exponent tells how many zeros follow the point: 0.05 gives "05".
    return std::string(std::size_t(-d.exponent), '0') + d.digits;
}

QString grouped(const std::string &whole, QChar thousandSeparator) {
    QString text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        text += QLatin1Char(whole[i]);
        const std::size_t remaining = whole.size() - 1 - i;
        // Counted from the right: in "1234567" separators follow the 1, with six digits left, and
        // the 4, with three left.
        if (remaining > 0 && remaining % 3 == 0) text += thousandSeparator;
    }
    return text;
}

QString fixed(const Decimal &d, int decimals, bool grouping, const FormatSettings &settings) {
    const std::string whole = wholeDigitsOrZero(d);
    QString text = grouping ? grouped(whole, settings.thousandSeparator) : digitsText(whole);
    if (decimals > 0) {
        std::string fraction = fractionDigits(d);
        // This only ever pads with zeros, since the value was already rounded to at most this many
        // places.
        fraction.resize(std::size_t(decimals), '0');
        text += settings.decimalSeparator + digitsText(fraction);
    }
    return text;
}

QString general(long double value, int precision, int exponentDigits, const FormatSettings &settings) {
    precision = std::clamp(precision, 1, kMaxPrecision);
    const Decimal d = toDecimal(value, precision, kNoDecimalLimit);
    if (d.isZero()) return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Scientific form is used when the whole part needs more digits than the precision or the
    // value is very small. At precision 15, 0.00001 has exponent -4 and is written out, while
    // 0.000001 becomes 1E-6.
    if (d.exponent > precision || d.exponent < -4)
        return sign + scientific(d, 1, false, exponentDigits, settings.decimalSeparator);
    const std::string whole = wholeDigitsOrZero(d);
    QString text = digitsText(whole);
    const std::string fraction = fractionDigits(d);
    if (!fraction.empty()) text += settings.decimalSeparator + digitsText(fraction);
    return sign + text;
}

// ---- pattern writer ----

// The layout of one section of a pattern.
struct Section {
    // For "#,##0.0#" the fields below are 4 whole places with at least 1 shown, 2 fraction places
    // with at least 1 shown, and grouping on.
    QString text;
    int wholePlaces = 0;     // "0" and "#" before the point
    int minWhole = 0;        // places from the first "0" before the point
    int fractionPlaces = 0;  // "0" and "#" after the point
    int minFraction = 0;     // places up to the last "0" after the point
    bool grouping = false;
    bool scientific = false;
};

bool isQuote(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// "E+", "E-", "e+" or "e-" at i.
bool isExponentAt(const QString &s, qsizetype i) {
    return (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')) && i + 1 < s.size() &&
           (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'));
}

// Semicolons inside quotes do not split. The quotes stay in the sections because analyse() and
// render() need them to recognise literal text.
QStringList splitSections(const QString &pattern) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so there is always a first section to use.
    sections << current;
    return sections;
}

Section analyse(const QString &text) {
    Section s;
    s.text = text;
    bool afterPoint = false;
    int firstWholeZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            const qsizetype close = text.indexOf(c, i + 1);
            // render() writes everything after an unclosed quote as literal text, so no
            // placeholders are counted there.
            if (close < 0) break;
            i = close;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++s.fractionPlaces;
                if (c == QLatin1Char('0')) s.minFraction = s.fractionPlaces;
            } else {
                if (c == QLatin1Char('0') && firstWholeZero < 0) firstWholeZero = s.wholePlaces;
                ++s.wholePlaces;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // One unquoted comma before any exponent turns grouping on; its position does not
            // matter.
            s.grouping = true;
        } else if (isExponentAt(text, i)) {
            s.scientific = true;
            // Zeros after the exponent mark set the width of the exponent and must not be counted
            // as places.
            break;
        }
    }
    // Each place from the first "0" on is mandatory, even when it is a "#": "#0##" has four places
    // and a minimum of three.
    s.minWhole = firstWholeZero < 0 ? 0 : s.wholePlaces - firstWholeZero;
    return s;
}

// Expects digits already rounded to the places of this section, since it does no rounding itself.
QString render(const Section &s, const Decimal &d, bool negative, const FormatSettings &settings) {
    std::string whole;
    std::string fraction;
    int exponent = 0;
    if (s.scientific) {
        if (!d.isZero()) {
            // All whole places are filled and the exponent makes up for it: 1234.5 in "0.00E+00"
            // gives 1,23E+03, and 5 in "000.0E+0" gives 500,0E-2.
            exponent = d.exponent - s.wholePlaces;
            whole = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), std::size_t(s.wholePlaces)));
            whole.append(std::size_t(s.wholePlaces) - whole.size(), '0');
            if (int(d.digits.size()) > s.wholePlaces) fraction = d.digits.substr(std::size_t(s.wholePlaces));
            while (!whole.empty() && whole.front() == '0') whole.erase(whole.begin());
        }
    } else {
        whole = wholeDigits(d);
        fraction = fractionDigits(d);
    }
    // Mandatory places are filled with zeros, on the left for the whole part and on the right for
    // the fraction, so the loop below can treat "0" and "#" alike.
    if (int(whole.size()) < s.minWhole)
        whole.insert(whole.begin(), std::size_t(s.minWhole) - whole.size(), '0');
    if (int(fraction.size()) < s.minFraction)
        fraction.append(std::size_t(s.minFraction) - fraction.size(), '0');

    QString out = negative ? QStringLiteral("-") : QString();
    int wholeIndex = 0;  // whole-part placeholders met so far
    int fractionIndex = 0;
    bool afterPoint = false;
    bool wholeWritten = false;
    const auto writeWholeDigit = [&](std::size_t i) {
        out += QLatin1Char(whole[i]);
        const std::size_t remaining = whole.size() - 1 - i;
        if (s.grouping && remaining > 0 && remaining % 3 == 0) out += settings.thousandSeparator;
    };
    // Digits that have no placeholder of their own go where the first one stands (or the point, or the
    // exponent); a section without any of them writes its text alone.
    const auto writeLeadingDigits = [&] {
        // Runs once, at the first place it is needed. For 12345 in "0.0" it writes 1234, and the
        // single placeholder then writes the 5.
        if (wholeWritten) return;
        wholeWritten = true;
        const int extra = int(whole.size()) - s.wholePlaces;
        for (int i = 0; i < extra; ++i) writeWholeDigit(std::size_t(i));
    };
    const QString &text = s.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            qsizetype close = text.indexOf(c, i + 1);
            if (close < 0) close = text.size();
            out += text.mid(i + 1, close - i - 1);
            i = close;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
            writeLeadingDigits();
            // Digits are aligned to the right of the placeholders, and a negative index means
            // there is no digit for this one: 5 in "#,##0" gives -3, -2, -1 and 0, so only the
            // last one writes.
            const int index = int(whole.size()) - s.wholePlaces + wholeIndex++;
            if (index >= 0) writeWholeDigit(std::size_t(index));
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && afterPoint) {
            if (fractionIndex < int(fraction.size()))
                out += QLatin1Char(fraction[std::size_t(fractionIndex)]);
            ++fractionIndex;
        } else if (c == QLatin1Char('.')) {
            if (afterPoint) continue;
            // A pattern such as ".00" has no whole placeholder, so the whole digits are written
            // here: 12.5 gives "12,50".
            writeLeadingDigits();
            afterPoint = true;
            // Without fraction digits the separator is left out, so 5 in "0.##" is "5".
            if (!fraction.empty()) out += settings.decimalSeparator;
        } else if (c == QLatin1Char(',')) {
            // The comma itself writes nothing; separators come from writeWholeDigit().
            continue;
        } else if (s.scientific && isExponentAt(text, i)) {
            writeLeadingDigits();
            int exponentDigits = 0;
            qsizetype j = i + 2;
            // Up to four zeros set the minimum number of exponent digits.
            while (j < text.size() && text.at(j) == QLatin1Char('0') && exponentDigits < 4)
                ++exponentDigits, ++j;
            out += c;
            out += exponentText(exponent, text.at(i + 1) == QLatin1Char('+'), exponentDigits);
            // The loop adds one, which lands just after the exponent zeros.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString floatToStr(long double value, const FormatSettings &settings) {
    if (!std::isfinite(value)) return specialValue(value);
    return general(value, kGeneralPrecision, 0, settings);
}

// The meaning of digits depends on the format: the minimum number of exponent digits for General
// and Exponent, the places after the point for Fixed and Number.
QString floatToStrF(long double value, FloatFormat format, int precision, int digits,
                    const FormatSettings &settings) {
    if (!std::isfinite(value)) return specialValue(value);
    precision = std::clamp(precision, 1, kMaxPrecision);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    switch (format) {
        case FloatFormat::General:
            return general(value, precision, digits, settings);
        case FloatFormat::Exponent: {
            const Decimal d = toDecimal(value, precision, kNoDecimalLimit);
            return (d.isZero() ? QString() : sign) +
                   scientific(d, precision, true, std::clamp(digits, 0, 4), settings.decimalSeparator);
        }
        case FloatFormat::Fixed:
        case FloatFormat::Number: {
            digits = std::clamp(digits, 0, kMaxPrecision);
            const Decimal d = toDecimal(value, precision, digits);
            // When the whole part needs more digits than the precision, the fixed layout is given
            // up: 123456 at precision 3 gives 1,23E5.
            if (d.exponent > precision) return general(value, precision, 0, settings);
            // The sign is dropped when rounding leaves zero, so -0.001 at two places is "0,00".
            return (d.isZero() ? QString() : sign) +
                   fixed(d, digits, format == FloatFormat::Number, settings);
        }
    }
    return general(value, precision, digits, settings);
}

QString formatFloat(const QString &pattern, long double value, const FormatSettings &settings) {
    if (!std::isfinite(value)) return specialValue(value);
    if (pattern.isEmpty()) return floatToStr(value, settings);
    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    // A negative section of its own replaces the automatic minus sign: -5 in "0.00;(0.00)" gives
    // "(5,00)". An empty second section counts as absent.
    const bool ownNegativeSection = negative && sections.size() >= 2 && !sections.at(1).isEmpty();
    const Section chosen = analyse(ownNegativeSection ? sections.at(1) : sections.at(0));
    const auto round = [&](const Section &s, long double v) {
        // Scientific layouts round to the total number of places in the section, others to its
        // places after the point within 15 significant digits.
        if (s.scientific) return toDecimal(v, std::max(1, s.wholePlaces + s.fractionPlaces), kNoDecimalLimit);
        return toDecimal(v, kGeneralPrecision, s.fractionPlaces);
    };
    const Decimal d = round(chosen, value);
    // Tested after rounding, so 0.001 in "0.00;-0.00;-" uses the third section and gives "-".
    if (d.isZero() && sections.size() >= 3 && !sections.at(2).isEmpty())
        return render(analyse(sections.at(2)), Decimal{}, false, settings);
    if (!chosen.scientific && d.exponent > kMaxFixedExponent) return floatToStr(value, settings);
    return render(chosen, d, negative && !ownNegativeSection && !d.isZero(), settings);
}

}  // namespace qxs::rtl
