#pragma once

#include <QString>

#include "rtl/datetime.h"
#include "rtl/format_settings.h"

namespace qxs::rtl {

// Date reader: two or three numbers in the order of the short date format (day, month, year unless the
// format starts with the month or the year), split by the date separator, blanks allowed around each;
// fields of any length up to four digits; a missing year is the current one; a year written with one or
// two digits falls in the hundred years that start at (current year - window), the window of the settings
// being 50 by default; one closing separator may follow the year. Reads the current year from the clock.
DateTime strToDate(const QString &text, const FormatSettings &settings = formatSettings());
bool tryStrToDate(const QString &text, DateTime &result, const FormatSettings &settings = formatSettings());

// Time reader: "h", "h:n" or "h:n:s", the seconds optionally followed by the decimal separator and
// milliseconds, with the time separator of the settings and blanks allowed around each part; an "AM"/"PM"
// marker (or the settings' strings, any letter case) before or after makes it a 12-hour time.
DateTime strToTime(const QString &text, const FormatSettings &settings = formatSettings());
bool tryStrToTime(const QString &text, DateTime &result, const FormatSettings &settings = formatSettings());

// A date, optionally followed by at least one blank and a time; or a time alone.
DateTime strToDateTime(const QString &text, const FormatSettings &settings = formatSettings());
bool tryStrToDateTime(const QString &text, DateTime &result,
                      const FormatSettings &settings = formatSettings());

// Whole-number readers: optional blanks before, optional sign, decimal digits or hexadecimal digits after
// "$", "0x" or "0X"; nothing after the digits; throws EConvertError on a bad text or out of range.
int strToInt(const QString &text);
bool tryStrToInt(const QString &text, int &result);
qint64 strToInt64(const QString &text);
bool tryStrToInt64(const QString &text, qint64 &result);
int strToIntDef(const QString &text, int defaultValue);
qint64 strToInt64Def(const QString &text, qint64 defaultValue);

// Decimal reader: blanks around, optional sign, digits with the settings' decimal separator and an optional
// exponent ("E", sign, digits); no grouping marks. Throws EConvertError on a bad text.
double strToFloat(const QString &text, const FormatSettings &settings = formatSettings());
bool tryStrToFloat(const QString &text, double &result, const FormatSettings &settings = formatSettings());
bool tryStrToFloat(const QString &text, long double &result,
                   const FormatSettings &settings = formatSettings());

QString intToStr(qint64 value);

// Writers: short date format, long time format, and both joined by a blank (the time left out at midnight).
QString dateToStr(DateTime value, const FormatSettings &settings = formatSettings());
QString timeToStr(DateTime value, const FormatSettings &settings = formatSettings());
QString dateTimeToStr(DateTime value, const FormatSettings &settings = formatSettings());

}  // namespace qxs::rtl
