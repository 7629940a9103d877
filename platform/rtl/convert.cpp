/*
 * Reads dates, times, whole numbers and floating values from text and turns values back into text.
 * The date and time readers share a Scanner that only moves forward: scanDate runs first and
 * scanTime continues where it stopped. The try functions return false for bad text and then leave
 * the caller's result untouched; the plain readers build on them and throw EConvertError, and the
 * Def readers return a default. Dates with a short or absent year also depend on the clock, so the
 * same text can give another date in another year.
 */
#include "rtl/convert.h"

#include <charconv>
#include <limits>
#include <string>

#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "rtl/errors.h"
#include "rtl/text.h"

namespace qxs::rtl {

namespace {

// A cursor over the text with the scanning steps of the date and time readers (0-based index).
class Scanner {
public:
    explicit Scanner(const QString &text) : text_(text) {}

    bool atEnd() const { return i_ >= text_.size(); }
    qsizetype index() const { return i_; }

    void skipBlanks() {
        while (i_ < text_.size() && text_.at(i_) == QLatin1Char(' ')) ++i_;
    }

    // Blanks, then up to four significant digits; digitCount tells how many were read.
    bool number(int &value, int &digitCount) {
        skipBlanks();
        const qsizetype start = i_;
        // The limit looks at the value, not at the number of characters: once it reaches 1000 no
        // more digits are taken, so "20251" gives 2025 and leaves "1" unread. Leading zeros do not
        // count towards it, so "0025" gives 25 with a digitCount of 4.
        int n = 0;
        while (i_ < text_.size() && text_.at(i_).unicode() >= '0' && text_.at(i_).unicode() <= '9' &&
               n < 1000) {
            n = n * 10 + (text_.at(i_).unicode() - '0');
            ++i_;
        }
        if (i_ == start) return false;
        value = n;
        digitCount = int(i_ - start);
        return true;
    }

    // Blanks, then the given character.
    bool character(QChar c) {
        skipBlanks();
        if (i_ < text_.size() && text_.at(i_) == c) {
            ++i_;
            return true;
        }
        return false;
    }

    // Blanks, then the symbol compared without regard to the case of a-z.
    bool symbol(const QString &s) {
        skipBlanks();
        // An empty symbol must not match. If it did, an empty AM text in the settings would be
        // found in every time and turn it into a morning hour.
        if (s.isEmpty() || i_ + s.size() > text_.size()) return false;
        if (!sameTextAscii(text_.mid(i_, s.size()), s)) return false;
        i_ += s.size();
        return true;
    }

private:
    // Held by reference, so the text has to outlive the scanner.
    const QString &text_;
    qsizetype i_ = 0;
};

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

DateOrder dateOrder(const QString &shortDateFormat) {
    // The first D, M or Y decides: "yyyy-mm-dd" is year first, and a format with none of them
    // counts as day first.
    for (const QChar c : upperAscii(shortDateFormat)) {
        if (c == QLatin1Char('D')) return DateOrder::DayMonthYear;
        if (c == QLatin1Char('M')) return DateOrder::MonthDayYear;
        if (c == QLatin1Char('Y')) return DateOrder::YearMonthDay;
    }
    return DateOrder::DayMonthYear;
}

int currentYear() {
    int y, m, d;
    decodeDate(now(), y, m, d);
    return y;
}

// A year written with one or two digits falls in the hundred years from (current year - window).
int completeYear(int year, int window) {
    // With the current year 2025 and a window of 50 the base is 1975: 80 becomes 1980, while 30
    // first becomes 1930, lies below the base and ends as 2030. A window of 0 keeps the year in
    // the century of the current year.
    const int base = currentYear() - window;
    year += base / 100 * 100;
    if (window > 0 && year < base) year += 100;
    return year;
}

// A failed scan may already have moved the scanner, so a caller that wants to try another form has
// to start again with a new one.
bool scanDate(Scanner &in, DateTime &result, const FormatSettings &settings) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!in.number(n1, l1) || !in.character(settings.dateSeparator) || !in.number(n2, l2)) return false;
    const DateOrder order = dateOrder(settings.shortDateFormat);
    int y = 0, m = 0, d = 0;
    if (in.character(settings.dateSeparator)) {
        if (!in.number(n3, l3)) return false;
        int yearDigits = 0;
        switch (order) {
            case DateOrder::DayMonthYear:
                d = n1, m = n2, y = n3, yearDigits = l3;
                break;
            case DateOrder::MonthDayYear:
                m = n1, d = n2, y = n3, yearDigits = l3;
                break;
            case DateOrder::YearMonthDay:
                y = n1, m = n2, d = n3, yearDigits = l1;
                break;
        }
        // The digits as written decide, not the value: "25" is completed to a full year, "0025"
        // stays year 25.
        if (yearDigits <= 2) y = completeYear(y, settings.twoDigitYearCenturyWindow);
    } else {
        // Two numbers give day and month of the current year. Only a day-first format reads the
        // day first; under a year-first format "3/4" is 4 March.
        y = currentYear();
        if (order == DateOrder::DayMonthYear)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    in.character(settings.dateSeparator);  // a closing separator is allowed
    // Trailing blanks are consumed so that a bare date reaches the end of the text.
    // tryStrToDateTime also looks back at the last of them to tell where the time begins.
    in.skipBlanks();
    return tryEncodeDate(y, m, d, result);
}

// Blanks, an AM/PM marker before or after the numbers, "h[:n[:s[<decimal separator>z]]]", blanks.
bool scanTime(Scanner &in, DateTime &result, const FormatSettings &settings) {
    const auto marker = [&](int &baseHour) {
        if (in.symbol(settings.timeAMString) || in.symbol(QStringLiteral("AM")))
            baseHour = 0;
        else if (in.symbol(settings.timePMString) || in.symbol(QStringLiteral("PM")))
            baseHour = 12;
    };
    // -1 means that no marker was seen and the hour is read on the 24-hour clock.
    int baseHour = -1;
    int digits = 0;
    marker(baseHour);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!in.number(hour, digits)) return false;
    if (in.character(settings.timeSeparator)) {
        if (!in.number(minute, digits)) return false;
        if (in.character(settings.timeSeparator)) {
            if (!in.number(second, digits)) return false;
            // The digits are a count of milliseconds, not a decimal fraction: "10:00:00.5" is 5 ms
            // after ten, and "10:00:00.500" is half a second. A separator without digits is an
            // error.
            if (in.character(settings.decimalSeparator) && !in.number(msec, digits)) return false;
        }
    }
    // A closing marker is looked for only when there was no leading one. In "AM 10:00 PM" the "PM"
    // stays unread, and the caller's atEnd test refuses the text.
    if (baseHour < 0) marker(baseHour);
    if (baseHour >= 0) {
        // On the 12-hour clock 12 stands for 0: 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        // Hours 0 and 13 are refused next to a marker.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    in.skipBlanks();
    return tryEncodeTime(hour, minute, second, msec, result);
}

[[noreturn]] void conversionError(const QString &format, const QString &text) {
    throw EConvertError(format.arg(text));
}

const QString kInvalidDate = QStringLiteral("'%1' não é uma data válida");
const QString kInvalidTime = QStringLiteral("'%1' não é um horário válido");
const QString kInvalidDateTime = QStringLiteral("'%1' não é uma data e hora válida");
const QString kInvalidInteger = QStringLiteral("'%1' não é um valor inteiro válido");
const QString kInvalidFloat = QStringLiteral("'%1' não é um valor de ponto flutuante válido");

// Accepts ASCII digits only. QChar::isDigit would also accept digits of other scripts, for which
// subtracting '0' gives no digit value.
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Whole-number reader for 32 or 64 bits: blanks, sign, decimal digits or "$"/"0x" and hexadecimal digits.
// A hexadecimal value may use every bit of the width and is then read as two's complement.
template <typename Int>
bool readWhole(const QString &text, Int &result) {
    using Unsigned = std::make_unsigned_t<Int>;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Refuses text without any digits, such as "", "-" or "$".
    if (i >= n) return false;
    Unsigned magnitude = 0;
    // For int the decimal limit is 2147483647, or 2147483648 after a minus sign. Hexadecimal text
    // may fill all 32 bits, so "$FFFFFFFF" is read as -1.
    const Unsigned limit = hex ? std::numeric_limits<Unsigned>::max()
                               : Unsigned(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    const unsigned base = hex ? 16 : 10;
    for (; i < n; ++i) {
        const int digit =
            hex ? hexValue(text.at(i)) : (isDigit(text.at(i)) ? text.at(i).unicode() - '0' : -1);
        if (digit < 0) return false;
        // Tested before multiplying, because unsigned overflow would wrap silently. With the limit
        // 2147483647 and 214748364 read so far, a 7 still fits; for an 8 the quotient is 214748363
        // and the text is refused.
        if (magnitude > (limit - Unsigned(digit)) / base) return false;
        magnitude = magnitude * base + Unsigned(digit);
    }
    // Negated while unsigned, since the magnitude of the smallest value does not fit the signed
    // type.
    if (negative) magnitude = Unsigned(0) - magnitude;
    result = Int(magnitude);
    return true;
}

}  // namespace

bool tryStrToDate(const QString &text, DateTime &result, const FormatSettings &settings) {
    Scanner in(text);
    DateTime value = 0;
    // Text left over after the date makes the whole reading fail.
    if (!scanDate(in, value, settings) || !in.atEnd()) return false;
    result = value;
    return true;
}

DateTime strToDate(const QString &text, const FormatSettings &settings) {
    DateTime result = 0;
    if (!tryStrToDate(text, result, settings)) conversionError(kInvalidDate, text);
    return result;
}

bool tryStrToTime(const QString &text, DateTime &result, const FormatSettings &settings) {
    Scanner in(text);
    DateTime value = 0;
    if (!scanTime(in, value, settings) || !in.atEnd()) return false;
    result = value;
    return true;
}

DateTime strToTime(const QString &text, const FormatSettings &settings) {
    DateTime result = 0;
    if (!tryStrToTime(text, result, settings)) conversionError(kInvalidTime, text);
    return result;
}

bool tryStrToDateTime(const QString &text, DateTime &result, const FormatSettings &settings) {
    Scanner in(text);
    DateTime datePart = 0;
    // The time is read from the start of the text, since the failed date scan has moved this
    // scanner. That is how "12" is accepted: it is no date, but as a time it is noon, 0.5.
    if (!scanDate(in, datePart, settings)) return tryStrToTime(text, result, settings);
    DateTime timePart = 0;
    if (!in.atEnd()) {
        // The date scan stopped after blanks; the time must follow at least one of them.
        if (in.index() == 0 || text.at(in.index() - 1) != QLatin1Char(' ')) return false;
        if (!scanTime(in, timePart, settings) || !in.atEnd()) return false;
    }
    // Before day 0 the time is subtracted, because the fraction's magnitude is the time: day -1 at
    // 06:00 is -1.25.
    result = datePart >= 0 ? datePart + timePart : datePart - timePart;
    return true;
}

DateTime strToDateTime(const QString &text, const FormatSettings &settings) {
    DateTime result = 0;
    if (!tryStrToDateTime(text, result, settings)) conversionError(kInvalidDateTime, text);
    return result;
}

bool tryStrToInt(const QString &text, int &result) {
    return readWhole(text, result);
}

bool tryStrToInt64(const QString &text, qint64 &result) {
    return readWhole(text, result);
}

int strToInt(const QString &text) {
    int result = 0;
    if (!tryStrToInt(text, result)) conversionError(kInvalidInteger, text);
    return result;
}

qint64 strToInt64(const QString &text) {
    qint64 result = 0;
    if (!tryStrToInt64(text, result)) conversionError(kInvalidInteger, text);
    return result;
}

// The default also replaces a well-formed number that does not fit: "3000000000" with default 0
// gives 0.
int strToIntDef(const QString &text, int defaultValue) {
    int result = 0;
    return tryStrToInt(text, result) ? result : defaultValue;
}

qint64 strToInt64Def(const QString &text, qint64 defaultValue) {
    qint64 result = 0;
    return tryStrToInt64(text, result) ? result : defaultValue;
}

bool tryStrToFloat(const QString &text, long double &result, const FormatSettings &settings) {
    // Rewrite the accepted form into plain ASCII with a point, then read it without any locale.
    std::string plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
    };
    const auto digits = [&] {
        int count = 0;
        while (i < n && isDigit(text.at(i))) {
            plain += char(text.at(i).unicode());
            ++i;
            ++count;
        }
        return count;
    };
    skipBlanks();
    // The sign is kept out of the rewritten text, because std::from_chars does not accept a
    // leading plus; it is applied at the end.
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = digits();
    // Only the separator from the settings is accepted. With a comma "1,5" is rewritten as "1.5",
    // while the text "1.5" stops at the point and fails the end test.
    if (i < n && text.at(i) == settings.decimalSeparator) {
        plain += '.';
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side are enough, so with a comma ",5" and "5," pass and "," alone does not.
    if (mantissaDigits == 0) return false;
    if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        plain += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            plain += char(text.at(i).unicode());
            ++i;
        }
        if (digits() == 0) return false;
    }
    skipBlanks();
    if (i != n) return false;
    long double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number outside the range of long double comes back as an error and is refused here.
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    result = negative ? -value : value;
    return true;
}

bool tryStrToFloat(const QString &text, double &result, const FormatSettings &settings) {
    long double value = 0;
    if (!tryStrToFloat(text, value, settings)) return false;
    // Checked before narrowing, since converting a value outside the range of double is undefined.
    if (value > std::numeric_limits<double>::max() || value < -std::numeric_limits<double>::max())
        return false;
    result = double(value);
    return true;
}

// Uses the double overload, so a number that fits long double but not double throws as well.
double strToFloat(const QString &text, const FormatSettings &settings) {
    double result = 0;
    if (!tryStrToFloat(text, result, settings)) conversionError(kInvalidFloat, text);
    return result;
}

QString intToStr(qint64 value) {
    return QString::number(value);
}

QString dateToStr(DateTime value, const FormatSettings &settings) {
    return formatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString timeToStr(DateTime value, const FormatSettings &settings) {
    return formatDateTime(QStringLiteral("tt"), value, settings);
}

QString dateTimeToStr(DateTime value, const FormatSettings &settings) {
    return formatDateTime(QStringLiteral("c"), value, settings);
}

}  // namespace qxs::rtl
