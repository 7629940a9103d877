#pragma once

#include <QString>

#include "rtl/datetime.h"

// Month numbers and names in Portuguese (language 1) and Spanish (language 2), and texts of times and
// durations. A year-month text holds the year in characters 1-4 and the month in 5-6; a month-year text the
// month in characters 1-2 and then the year. A piece that must be a whole number and is not, and a date-time
// that the runtime cannot decode, raise rtl::EConvertError.
namespace qxs::utility {

// "Mar 2024" of "202403": the short capital-initial Portuguese name, a blank, the year's characters. A month
// outside 1..12 keeps its two characters ("13 2024").
QString amPMesAno(const QString &anoMes);
// The same of a month-year text; the year is characters 4-7 when the text holds the date separator, else 3-6.
QString maPMesAno(const QString &mesAno);
// The full name in language 1 or 2, a blank, the year; the month's two characters for another language or a
// month outside 1..12; "" when the month part is empty.
QString amPMesAnoO(const QString &anoMes, int idioma);
// The short capital name of a month number written as text: Portuguese for 1, Spanish for any other
// language; "" outside 1..12.
QString mesPMesExt3Pos(const QString &mes, int idioma);
// The full name: Portuguese for 1, Spanish for any other language; "" outside 1..12.
QString descMes(int mes, int idioma);
// 1..12 of a short capital-initial Portuguese name compared exactly ("Dez" 12); 1 for anything else.
int retornaMes(const QString &nome);
// "FEV 2024" or "FEV 24" (name in characters 1-3, year in 5-8) to "202402": a year below 100 gets "19" (50
// and above) or "20" in front; the upper-cased, trimmed name is looked up among the short capitals of
// language 1 or 2; "" when it is not there or for another language. The year is read before the name.
QString mesAnoPAm(const QString &mesAno, int idioma);
// amPDma(mesAnoPAm(mesAno, 1)): "01" sep month sep year.
QString mesAnoPDma(const QString &mesAno);

// Whole seconds as text to "hh:nn:ss", each part at least two digits (360000 is "100:00:00"); a negative
// count raises.
QString segPHms(const QString &segundos);
// A number of hours and minutes (8.3 is 08:30, 8.05 08:05) as a time of day; minutes above 59, hours above 23
// or a negative number raise.
rtl::DateTime floatToTime(double horasMinutos);
// The time of day's hours and minutes as such a number (08:30 is 8.3); seconds dropped.
double timeToFloat(rtl::DateTime hora);
// The span between two moments in either order, counted in whole seconds of whole-millisecond moments:
// " 1 h 2 m 5 s", parts of zero left out; "0" for less than a second.
QString duracaoHMS(rtl::DateTime a, rtl::DateTime b);

}  // namespace qxs::utility
