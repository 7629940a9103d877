#pragma once

#include <QString>

#include "rtl/datetime.h"

// Conversions between date-time values and date texts. Texts are named by the order of their fields: Dma
// day-month-year, Mda month-day-year, Am year-month ("202403", year in characters 1-4, month in 5-6), Amd
// year-month-day ("20240305"), Ma month-year, Dm day-month, Md month-day, Hms hour-minute-second.
//
// Written fields: D and M two digits; Y the year without zeros in front; Yc the same, a year below 100 first
// moved into 1950..2049. "sep" is the date separator of the process's format settings, "tsep" its time
// separator. A date-time outside the years 1..9999, a piece that must be a whole number and is not, and a
// date that does not exist raise rtl::EConvertError.
namespace qxs::utility {

// ---- From a date-time

QString dmaPDma(rtl::DateTime data);   // D M Yc, no separator ("05032024")
QString dataPMda(rtl::DateTime data);  // M sep D sep Y
QString dataPMdaHms(
    rtl::DateTime data);              // dataPMda; unless the time is 00:00:00.000, then " hh tsep nn tsep ss"
QString dataPAm(rtl::DateTime data);  // Yc M
int dataPAmInt(rtl::DateTime data);   // the number of dataPAm
int dataPAmd(rtl::DateTime data);     // the number of Yc M D
QString dataPMa(rtl::DateTime data);  // M sep Yc
QString dataPDm(rtl::DateTime data);  // D "/" M, always "/"
QString dataPMd(rtl::DateTime data);  // M D
QString strAno4(rtl::DateTime data);  // Y
// The year minus 2000 (plus 100 before 2000) in at least two digits: 1999 "99", 2005 "05", 2100 "100"; a
// year before 1900 raises.
QString strAno2(rtl::DateTime data);
QString strMes(rtl::DateTime data);  // M
QString strDia(rtl::DateTime data);  // D
int ano(rtl::DateTime data);         // Yc
int mes(rtl::DateTime data);
int dia(rtl::DateTime data);
QString seculo(rtl::DateTime data);  // the first two characters of Y

// ---- From a text to a text. The first eleven give "" for "".
//
// Split 1 cuts a text at the date separator into pieces without it: the first piece, the second, and the
// last (the year); a piece closed by a third or later separator is dropped. Split 2 keeps each piece's
// separator and uses the first three pieces. Completion A of a year piece: one character gets "0" in front,
// then two characters get "19" (above 49) or "20" in front. Completion B: one character gets the first three
// digits of the clock's year in front, two characters "19"/"20" as in A, three characters the first digit of
// the clock's year.

QString dmaPMda(const QString &data);   // split 1, completion A, day and month padded: M sep D sep year
QString mdaPDma(const QString &data);   // the first two pieces of split 2 swapped, the third after them
QString mdaPMa(const QString &data);    // split 2: month piece padded, year "19"/"20" + two digits
QString dmaPMa(const QString &data);    // split 1, completion B, month padded: M sep year
QString dmaPAm(const QString &data);    // split 1, completion B, month padded: year M
QString mdaPAm(const QString &data);    // dmaPAm(mdaPDma(data))
QString amPDma(const QString &am);      // "01" sep month sep year
QString amPMa(const QString &am);       // month sep year
QString amdPDma(const QString &amd);    // day sep month sep year
QString dataPAmdF(const QString &dma);  // "ddmmyyyy": characters 1-2 sep 3-4 sep 5-8
QString horaPHmsF(const QString &hms);  // "hhnnss": characters 1-2 tsep 3-4 tsep 5-6
QString amPMda(const QString &am);      // month sep "01" sep year, also for "" (sep "01" sep)

// ---- From a text to a number or a date-time

// The whole number of year, month and day of a day-first text joined as they stand ("5/1/2024" is 202415):
// each piece closed by a separator fills the first of day and month still empty, an empty piece none.
int dmaPAmd(const QString &data);
// The date of a month-first text (split 1, completion B); "" is 1 January 1900.
rtl::DateTime mdaPData(const QString &data);
// The first day of the month of a year-month text; "" is 1 January 1900.
rtl::DateTime amPData(const QString &am);
// The date of a year-month-day text, or of six characters "yymmdd" (yy 50 and above 19yy, else 20yy); "" is
// 1 January 1900.
rtl::DateTime amdPData(const QString &amd);
// The date and time of a time-stamped text: every "T" or "t" becomes a blank; the date fields are separated
// by
// "-" in the order of the format's first letter y, m or d (month-day-year when it has none), the time fields
// by the time separator of the settings. A text that does not read so gives the clock's moment. It reads with
// its own copy of the process's settings and never changes them, so threads may call it beside any other
// conversion.
rtl::DateTime dataHoraStrToDateTime(const QString &texto, const QString &formato);

}  // namespace qxs::utility
