// The month names and time texts: every worked example, through the C++ API and through the exports.
#include <gtest/gtest.h>

#include <limits>

#include "../sql/tests/qstring_printer.h"
#include "date_rows.h"
#include "utility/month_names.h"

namespace qxs::utility::testing {
namespace {

using rtl::encodeDateTime;
using rtl::encodeTime;

// Adapts an export that takes a result pointer, a text and an int32_t to the one-argument form the
// map below stores. The closure keeps its own copy of the function pointer, so it stays usable
// after this function has returned.
std::function<QString(const Entrada &)> textoEIdioma(void (*f)(FxTexto *, const FxTexto *, int32_t)) {
    return [f](const Entrada &e) {
        // Named rather than temporary, because the address handed to f has to stay valid for the
        // whole call.
        const Arg a(e.texto);
        FxTexto r;
        // The export has to fill r before resultadoDe turns it into the QString that is compared.
        f(&r, &a, e.numero);
        return resultadoDe(r);
    };
}

}  // namespace

// Pairs each routine's C++ form with its export under the name used in the first column of the
// case tables. Both sides give a QString, so one expected text serves both: RetornaMes is written
// as decimal digits, FloatToTime goes through comoTexto, and TimeToFloat is printed with 15
// significant digits, enough to show 8.3 without binary noise. A routine added here also needs
// rows in one of the two tests below.
const std::map<QString, Rotina> kRotinasMeses = {
    {"AmPMesAno", {[](const Entrada &e) { return amPMesAno(e.texto); }, deTexto(DLL_AmPMesAno)}},
    {"MaPMesAno", {[](const Entrada &e) { return maPMesAno(e.texto); }, deTexto(DLL_MaPMesAno)}},
    {"AmPMesAnoO",
     {[](const Entrada &e) { return amPMesAnoO(e.texto, e.numero); }, textoEIdioma(DLL_AmPMesAnoO)}},
    {"MesPMesExt3Pos",
     {[](const Entrada &e) { return mesPMesExt3Pos(e.texto, e.numero); }, textoEIdioma(DLL_MesPMesExt3Pos)}},
    {"DescMes",
     {[](const Entrada &e) { return descMes(int(e.data), e.numero); },
      [](const Entrada &e) {
          // Written out because textoEIdioma does not fit: this export takes the month as a
          // number, carried in the row's data field, and the language as a uint8_t.
          FxTexto r;
          DLL_DescMes(&r, int32_t(e.data), uint8_t(e.numero));
          return resultadoDe(r);
      }}},
    {"RetornaMes",
     {[](const Entrada &e) { return QString::number(retornaMes(e.texto)); }, numeroDeTexto(DLL_RetornaMes)}},
    {"MesAnoPAm",
     {[](const Entrada &e) { return mesAnoPAm(e.texto, e.numero); }, textoEIdioma(DLL_MesAnoPAm)}},
    {"MesAnoPDma", {[](const Entrada &e) { return mesAnoPDma(e.texto); }, deTexto(DLL_MesAnoPDma)}},
    {"SegPHms", {[](const Entrada &e) { return segPHms(e.texto); }, deTexto(DLL_SegPHms)}},
    {"FloatToTime",
     {[](const Entrada &e) { return comoTexto(floatToTime(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_FloatToTime(e.data)); }}},
    {"TimeToFloat",
     {[](const Entrada &e) { return QString::number(timeToFloat(e.data), 'g', 15); },
      [](const Entrada &e) { return QString::number(DLL_TimeToFloat(e.data), 'g', 15); }}},
    {"DuracaoHMS",
     {[](const Entrada &e) { return duracaoHMS(e.data, e.data2); },
      [](const Entrada &e) {
          FxTexto r;
          // The C++ routine has only the two moments, so both sides can give the same text only if
          // the export's extra argument has no influence on it.
          DLL_DuracaoHMS(&r, e.data, e.data2, e.numero);
          return resultadoDe(r);
      }}},
};

namespace {

TEST(MonthNames, NamesOfMonths) {
    // An unknown month is treated differently by each routine: AmPMesAno keeps its digits
    // ("202413" gives "13 2024"), DescMes and MesPMesExt3Pos give an empty text, and RetornaMes
    // gives 1, which therefore cannot be told from January. RetornaMes also needs the exact case
    // ("Dez" is 12, "DEZ" is 1), while MesAnoPAm accepts "fev" and "FEV". Two-digit years are
    // spread over two centuries: 24 becomes 2024 and 75 becomes 1975.
    const std::vector<Caso> casos = {
        {"AmPMesAno", {.texto = "202403"}, "Mar 2024"},
        {"AmPMesAno", {.texto = "202413"}, "13 2024"},
        {"AmPMesAno", {.texto = "2024ab"}, kErroConversao},
        {"AmPMesAno", {.texto = "abcd03"}, kErroConversao},
        {"MaPMesAno", {.texto = "03/2024"}, "Mar 2024"},
        {"MaPMesAno", {.texto = "032024"}, "Mar 2024"},
        {"MaPMesAno", {.texto = "13/2024"}, "13 2024"},
        {"MaPMesAno", {.texto = "xx/2024"}, kErroConversao},
        {"AmPMesAnoO", {.texto = "202403", .numero = 1}, "Março 2024"},
        {"AmPMesAnoO", {.texto = "202403", .numero = 2}, "Marzo 2024"},
        {"AmPMesAnoO", {.texto = "202403", .numero = 3}, "03 2024"},
        {"AmPMesAnoO", {.texto = "202413", .numero = 1}, "13 2024"},
        {"AmPMesAnoO", {.texto = "2024", .numero = 1}, ""},
        {"AmPMesAnoO", {.texto = "abcd", .numero = 1}, ""},  // nothing is read when the month part is empty
        {"AmPMesAnoO", {.texto = "2024ab", .numero = 1}, kErroConversao},
        {"MesPMesExt3Pos", {.texto = "3", .numero = 1}, "MAR"},
        {"MesPMesExt3Pos", {.texto = "12", .numero = 1}, "DEZ"},
        {"MesPMesExt3Pos", {.texto = "12", .numero = 0}, "DIC"},
        {"MesPMesExt3Pos", {.texto = "1", .numero = 2}, "ENE"},
        {"MesPMesExt3Pos", {.texto = "13", .numero = 1}, ""},
        {"MesPMesExt3Pos", {.texto = "x", .numero = 1}, kErroConversao},
        {"DescMes", {.data = 3, .numero = 1}, "Março"},
        {"DescMes", {.data = 3, .numero = 0}, "Marzo"},
        {"DescMes", {.data = 9, .numero = 2}, "Septiembre"},
        {"DescMes", {.data = 0, .numero = 1}, ""},
        {"DescMes", {.data = 13, .numero = 1}, ""},
        {"RetornaMes", {.texto = "Dez"}, "12"},
        {"RetornaMes", {.texto = "Fev"}, "2"},
        {"RetornaMes", {.texto = "DEZ"}, "1"},
        {"RetornaMes", {.texto = "dez"}, "1"},
        {"RetornaMes", {.texto = ""}, "1"},
        {"MesAnoPAm", {.texto = "FEV 24", .numero = 1}, "202402"},
        {"MesAnoPAm", {.texto = "fev 2024", .numero = 1}, "202402"},
        {"MesAnoPAm", {.texto = "FEV 75", .numero = 1}, "197502"},
        {"MesAnoPAm", {.texto = "ENE 24", .numero = 1}, ""},
        {"MesAnoPAm", {.texto = "ENE 24", .numero = 2}, "202401"},
        {"MesAnoPAm", {.texto = "FEV 24", .numero = 3}, ""},
        {"MesAnoPAm", {.texto = "XYZ ab", .numero = 1}, kErroConversao},  // the year is read before the name
        {"MesAnoPDma", {.texto = "FEV 24"}, "01/02/2024"},
        {"MesAnoPDma", {.texto = "ENE 24"}, ""},
    };
    confere(kRotinasMeses, casos);
}

// DLL_DuracaoHMS's third argument (12345 in the rows) is not read.
TEST(MonthNames, TimesAndDurations) {
    // Carries a date as well as an hour, so the TimeToFloat row expecting "10" shows that the date
    // is left out. It is also one end of most of the durations.
    const rtl::DateTime dezHoras = encodeDateTime(2024, 6, 15, 10, 0, 0, 0);
    // Neither NaN nor infinity has an hour or a minute to read; both must end as conversion
    // errors, like 24 and -1.5.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinito = std::numeric_limits<double>::infinity();
    // FloatToTime reads the two decimals as minutes, not as a fraction of an hour: 8.3 is 08:30,
    // 8.05 is 08:05, and 8.75 is refused because it would mean 75 minutes. TimeToFloat goes the
    // other way and drops seconds, so 17:05:59 gives 17.05. DuracaoHMS ignores which end comes
    // first, leaves out units that are zero and never turns hours into days: 10:00:00 to 11:02:05
    // is 3725 seconds, " 1 h 2 m 5 s", and a day plus one second is " 24 h 1 s". Less than a
    // second gives "0", without the leading space.
    const std::vector<Caso> casos = {
        {"SegPHms", {.texto = "3661"}, "01:01:01"},
        {"SegPHms", {.texto = "0"}, "00:00:00"},
        {"SegPHms", {.texto = "359999"}, "99:59:59"},
        {"SegPHms", {.texto = "360000"}, "100:00:00", "hours of 100 and more written whole"},
        {"SegPHms", {.texto = "-61"}, kErroConversao, "a negative count"},
        {"SegPHms", {.texto = "abc"}, kErroConversao},
        {"FloatToTime", {.data = 8}, "1899-12-30 08:00:00.000"},
        {"FloatToTime", {.data = 8.3}, "1899-12-30 08:30:00.000"},
        {"FloatToTime", {.data = 8.05}, "1899-12-30 08:05:00.000"},
        {"FloatToTime", {.data = 23.59}, "1899-12-30 23:59:00.000"},
        {"FloatToTime", {.data = 0}, "1899-12-30 00:00:00.000"},
        {"FloatToTime", {.data = 8.75}, kErroConversao},
        {"FloatToTime", {.data = 24}, kErroConversao},
        {"FloatToTime", {.data = -1.5}, kErroConversao},
        {"FloatToTime", {.data = 1e20}, kErroConversao},
        {"FloatToTime", {.data = nan}, kErroConversao},
        {"FloatToTime", {.data = infinito}, kErroConversao},
        {"TimeToFloat", {.data = encodeTime(8, 30, 0, 0)}, "8.3"},
        {"TimeToFloat", {.data = encodeTime(17, 5, 59, 0)}, "17.05"},
        {"TimeToFloat", {.data = dezHoras}, "10"},
        {"DuracaoHMS", {.data = dezHoras, .data2 = dezHoras, .numero = 12345}, "0"},
        {"DuracaoHMS",
         {.data = dezHoras, .data2 = encodeDateTime(2024, 6, 15, 11, 2, 5, 0), .numero = 12345},
         " 1 h 2 m 5 s"},
        {"DuracaoHMS",
         {.data = encodeDateTime(2024, 6, 15, 11, 2, 5, 0), .data2 = dezHoras, .numero = 12345},
         " 1 h 2 m 5 s"},
        {"DuracaoHMS",
         {.data = dezHoras, .data2 = encodeDateTime(2024, 6, 15, 10, 1, 0, 0), .numero = 12345},
         " 1 m"},
        // The difference of these two doubles is 59.9999996 seconds.
        {"DuracaoHMS",
         {.data = encodeDateTime(2024, 6, 15, 0, 1, 0, 0),
          .data2 = encodeDateTime(2024, 6, 15, 0, 2, 0, 0),
          .numero = 12345},
         " 1 m",
         "whole milliseconds before whole seconds"},
        {"DuracaoHMS",
         {.data = dezHoras, .data2 = encodeDateTime(2024, 6, 16, 10, 0, 1, 0), .numero = 12345},
         " 24 h 1 s"},
        {"DuracaoHMS",
         {.data = dezHoras, .data2 = encodeDateTime(2024, 6, 15, 10, 0, 0, 999), .numero = 12345},
         "0"},
        {"DuracaoHMS",
         {.data = encodeDateTime(1899, 12, 29, 23, 0, 0, 0),
          .data2 = encodeDateTime(1899, 12, 30, 1, 0, 0, 0),
          .numero = 12345},
         " 2 h"},
    };
    // Together with the rows of NamesOfMonths, these reach every entry of kRotinasMeses.
    confere(kRotinasMeses, casos);
}

}  // namespace
}  // namespace qxs::utility::testing
