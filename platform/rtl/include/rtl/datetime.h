#pragma once

#include <QDateTime>

namespace qxs::rtl {

// Days since 1899-12-30; the fraction is the time of day. For a negative value the whole part
// (truncated toward zero) gives the day and the absolute fraction gives the time.
using DateTime = double;

inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;

bool isLeapYear(int year);
// 0 when the month is outside 1..12.
int daysInMonth(int year, int month);

// Years 1..9999; throws EConvertError for a date that does not exist.
DateTime encodeDate(int year, int month, int day);
bool tryEncodeDate(int year, int month, int day, DateTime &result);
// The decoders (and dayOfWeek) throw EConvertError for a value outside the years 1..9999 or not a number.
void decodeDate(DateTime value, int &year, int &month, int &day);

// Hours 0..23, minutes and seconds 0..59, milliseconds 0..999; throws EConvertError otherwise.
DateTime encodeTime(int hour, int minute, int second, int millisecond);
bool tryEncodeTime(int hour, int minute, int second, int millisecond, DateTime &result);
// The value is first rounded to whole milliseconds, so a time that rounds up to a full day is midnight of
// the next day (decodeDate agrees).
void decodeTime(DateTime value, int &hour, int &minute, int &second, int &millisecond);

// Date and time joined; a negative date takes the time away from the day as the platform does.
DateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
bool tryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       DateTime &result);
void decodeDateTime(DateTime value, int &year, int &month, int &day, int &hour, int &minute, int &second,
                    int &millisecond);

// The date part alone (whole days, toward zero) and the time part alone (absolute fraction).
DateTime dateOf(DateTime value);
DateTime timeOf(DateTime value);

// 1 = Sunday .. 7 = Saturday.
int dayOfWeek(DateTime value);

// Local wall clock, no time-zone arithmetic.
QDateTime toQDateTime(DateTime value);
DateTime fromQDateTime(const QDateTime &value);

}  // namespace qxs::rtl
