/*
 * Converts between calendar parts and a DateTime, a number whose whole part counts days from
 * 1899-12-30 and whose fraction holds the time of day. Encoding checks the parts and then joins
 * day and time; the decoders go through toTimeStamp, which checks the range and rounds to
 * milliseconds. On negative values the fraction's magnitude is the time, so -1.25 is 1899-12-29
 * 06:00, and code that joins or splits the parts has to follow that rule.
 */
#include "rtl/datetime.h"

#include <cmath>

#include "rtl/errors.h"

namespace qxs::rtl {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr qint64 kDateDelta = 693594;

// Day number counted from 0001-01-01 = 1 (proleptic Gregorian calendar).
qint64 dayNumber(int year, int month, int day) {
    qint64 days = day;
    for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
    // Counts the leap days of the completed years. For 1899-12-30, 1898 years give 692770 + 474 -
    // 18 + 4 = 693230 days; with day 364 of the year that makes 693594, which is kDateDelta.
    const qint64 y = year - 1;
    return days + y * 365 + y / 4 - y / 100 + y / 400;
}

struct TimeStamp {
    qint64 date;  // day number from 0001-01-01 = 1
    qint64 time;  // milliseconds since midnight
};

// The value rounded to whole milliseconds; the day truncated toward zero, the time from the absolute rest.
// A value outside the years 1 to 9999 (or not a number) has no date.
TimeStamp toTimeStamp(DateTime value) {
    // Written as a negated range because comparisons with NaN are false, so NaN is refused too.
    if (!(value > double(-kDateDelta) && value < 2958466.0))
        throw EConvertError(QStringLiteral("Valor de data e hora fora da faixa: %1").arg(value));
    // Rounding comes before the split, so that a time just short of midnight moves on to the next
    // day number instead of becoming 24:00.
    const qint64 msecs = qint64(std::nearbyint(value * double(kMsecsPerDay)));
    return {kDateDelta + msecs / kMsecsPerDay, (msecs < 0 ? -msecs : msecs) % kMsecsPerDay};
}

void dayNumberToDate(qint64 dayNo, int &year, int &month, int &day) {
    // Count whole 400-, 100-, 4- and 1-year cycles from 0001-01-01.
    qint64 d = dayNo - 1;
    qint64 y = 1;
    y += 400 * (d / 146097);
    d %= 146097;
    qint64 c = d / 36524;
    // The last day of a 400-year cycle would start a fifth century. For 2000-12-31 the rest is
    // 146096 and the quotient 4, so it is held at 3; the year step below does the same for day
    // 366.
    if (c == 4) c = 3;
    y += 100 * c;
    d -= c * 36524;
    y += 4 * (d / 1461);
    d %= 1461;
    qint64 i = d / 365;
    if (i == 4) i = 3;
    y += i;
    d -= i * 365;
    int m = 1;
    // The rest must be shorter than the year: daysInMonth returns 0 for month 13, and the loop
    // would not end.
    while (d >= daysInMonth(int(y), m)) {
        d -= daysInMonth(int(y), m);
        ++m;
    }
    year = int(y);
    month = m;
    day = int(d) + 1;
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
}

bool tryEncodeDate(int year, int month, int day, DateTime &result) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return false;
    result = DateTime(dayNumber(year, month, day) - kDateDelta);
    return true;
}

DateTime encodeDate(int year, int month, int day) {
    DateTime result = 0;
    if (!tryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Data inválida: %1/%2/%3").arg(day).arg(month).arg(year));
    return result;
}

void decodeDate(DateTime value, int &year, int &month, int &day) {
    dayNumberToDate(toTimeStamp(value).date, year, month, day);
}

bool tryEncodeTime(int hour, int minute, int second, int millisecond, DateTime &result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // The largest accepted time, 23:59:59.999, is 86399999 ms, so the result stays below 1.
    const qint64 msecs = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    result = double(msecs) / double(kMsecsPerDay);
    return true;
}

DateTime encodeTime(int hour, int minute, int second, int millisecond) {
    DateTime result = 0;
    if (!tryEncodeTime(hour, minute, second, millisecond, result))
        throw EConvertError(
            QStringLiteral("Hora inválida: %1:%2:%3.%4").arg(hour).arg(minute).arg(second).arg(millisecond));
    return result;
}

void decodeTime(DateTime value, int &hour, int &minute, int &second, int &millisecond) {
    qint64 t = toTimeStamp(value).time;
    millisecond = int(t % 1000);
    t /= 1000;
    second = int(t % 60);
    t /= 60;
    minute = int(t % 60);
    hour = int(t / 60);
}

bool tryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       DateTime &result) {
    DateTime datePart = 0;
    DateTime timePart = 0;
    if (!tryEncodeDate(year, month, day, datePart) ||
        !tryEncodeTime(hour, minute, second, millisecond, timePart))
        return false;
    // Adding 06:00 to day -1 would give -0.75, which decodes as 18:00 on 1899-12-30; subtracting
    // gives -1.25.
    result = datePart >= 0 ? datePart + timePart : datePart - timePart;
    return true;
}

DateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const DateTime datePart = encodeDate(year, month, day);
    const DateTime timePart = encodeTime(hour, minute, second, millisecond);
    return datePart >= 0 ? datePart + timePart : datePart - timePart;
}

void decodeDateTime(DateTime value, int &year, int &month, int &day, int &hour, int &minute, int &second,
                    int &millisecond) {
    decodeDate(value, year, month, day);
    decodeTime(value, hour, minute, second, millisecond);
}

DateTime dateOf(DateTime value) {
    // Works on the unrounded number: 0.9999999999 stays on day 0 here, while decodeDate rounds it
    // to day 1.
    return std::trunc(value);
}

DateTime timeOf(DateTime value) {
    return std::fabs(value - std::trunc(value));
}

int dayOfWeek(DateTime value) {
    const qint64 dayNo = toTimeStamp(value).date;
    // Sunday is 1 and Saturday 7: day 693594, a Saturday, leaves 6 when divided by 7.
    return int(((dayNo % 7) + 7) % 7) + 1;
}

QDateTime toQDateTime(DateTime value) {
    int y, m, d, h, n, s, z;
    decodeDateTime(value, y, m, d, h, n, s, z);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, z), Qt::LocalTime);
}

// Takes the clock fields as they stand in the value, without converting its time zone.
// Milliseconds are the finest part kept.
DateTime fromQDateTime(const QDateTime &value) {
    if (!value.isValid()) throw EConvertError(QStringLiteral("Data e hora inválida"));
    const QDate d = value.date();
    const QTime t = value.time();
    return encodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

}  // namespace qxs::rtl
