#pragma once

#include <QString>

#include "rtl/datetime.h"

// Calendar arithmetic: months and years added with a rule for month ends, month differences, leap years,
// first and last days of a month and a week, a continuous day count and weekday names. Whole-day steps keep
// the time of day through the runtime's encode and decode. A date-time that the runtime cannot decode, a
// result outside the years 1..9999 and a text piece that must be a whole number and is not raise
// rtl::EConvertError.
namespace qxs::utility {

// Gregorian: divisible by 4, and not by 100 unless by 400.
bool anoBissexto(int ano);

// The date moved by that many months, time of day kept. Forward the day number is kept and clamped to the
// month's length (31 January + 1 is the last of February); backward a day that ends its month (30 or 31; 28
// or 29 of February) goes to the end of the target month (30 April - 1 is 31 March).
rtl::DateTime somaMes(rtl::DateTime data, int meses);
// somaMes with years x 12.
rtl::DateTime somaAno(rtl::DateTime data, int anos);
// A year-month text ("202412") moved by that many months: the year in decimal, the month in two digits.
QString somaMesAnoMes(const QString &anoMes, int meses);

// (year of a x 12 + month of a) - (the same of b); days and times ignored.
int difMes(rtl::DateTime a, rtl::DateTime b);
// Of two year-month texts the other way round: b - a.
int difAnoMes(const QString &a, const QString &b);

// Day of the year and day count from 1 January of year 1 (day 1), both counting every year divisible by 4 as
// a leap year, century years included.
int dataJuliana(rtl::DateTime data);
int juliano(rtl::DateTime data);

// The weekday's name: language 1 Portuguese ("Segunda"), 2 Spanish ("Lunes"), any other "".
QString diaSemana(rtl::DateTime data, int idioma);

// The last day of the month, time of day kept.
rtl::DateTime ultimoDiaTdt(rtl::DateTime data);
// Of a day-first text: its last day of the month as D sep M sep yyyy. A year below 100 gets "19" (above 49)
// or "20" in front before the text is read as a date with the process's settings.
QString ultimoDiaStr(const QString &data);
// The first day of the month at 00:00.
rtl::DateTime primeiroDiaTdt(rtl::DateTime data);
rtl::DateTime primeiroDiaMes(rtl::DateTime data);
// "01" sep dmaPMa(data).
QString primeiroDiaStr(const QString &data);

// The Sunday on or before / the Saturday on or after the date, time of day kept.
rtl::DateTime primDiaSem(rtl::DateTime data);
rtl::DateTime ultDiaSem(rtl::DateTime data);

}  // namespace qxs::utility
