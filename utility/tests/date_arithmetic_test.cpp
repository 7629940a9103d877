// The date arithmetic and calendar routines: every worked example, through the C++ API and the exports.
#include <gtest/gtest.h>

#include <limits>

#include "../sql/tests/qstring_printer.h"
#include "date_rows.h"
#include "utility/date_arithmetic.h"

namespace qxs::utility::testing {
namespace {

using rtl::encodeDate;
using rtl::encodeDateTime;

}  // namespace

// Each name maps to two callables, the C++ routine first and the export second, and both turn
// their result into text so that one expected string can judge either side. Every lambda picks the
// Entrada fields its routine needs; a row that fills another field changes nothing. The
// AnoBissexto export takes 16 bits, so its rows must stay within 0 to 65535: 67536 would reach the
// export as 2000 but the C++ routine as 67536.
const std::map<QString, Rotina> kRotinasAritmetica = {
    {"AnoBissexto",
     {[](const Entrada &e) { return QString(anoBissexto(e.numero) ? "true" : "false"); },
      [](const Entrada &e) { return QString(DLL_AnoBissexto(uint16_t(e.numero)) ? "true" : "false"); }}},
    {"SomaMes",
     {[](const Entrada &e) { return comoTexto(somaMes(e.data, e.numero)); },
      [](const Entrada &e) { return comoTexto(DLL_SomaMes(e.data, e.numero)); }}},
    {"SomaAno",
     {[](const Entrada &e) { return comoTexto(somaAno(e.data, e.numero)); },
      [](const Entrada &e) { return comoTexto(DLL_SomaAno(e.data, e.numero)); }}},
    {"SomaMesAnoMes",
     {[](const Entrada &e) { return somaMesAnoMes(e.texto, e.numero); },
      [](const Entrada &e) {
          const Arg a(e.texto);
          // The export delivers its text through this descriptor and returns nothing; resultadoDe
          // then makes the comparable string from it.
          FxTexto r;
          DLL_SomaMesAnoMes(&r, &a, e.numero);
          return resultadoDe(r);
      }}},
    {"DifMes",
     {[](const Entrada &e) { return QString::number(difMes(e.data, e.data2)); },
      [](const Entrada &e) { return QString::number(DLL_DifMes(e.data, e.data2)); }}},
    {"DifAnoMes",
     {[](const Entrada &e) { return QString::number(difAnoMes(e.texto, e.texto2)); },
      [](const Entrada &e) {
          // The order of the two texts sets the sign: DifAnoMes counts from the first to the
          // second, so "202401" and "202403" give 2. DifMes runs the other way, first date minus
          // second, so swapping arguments to make the two look alike would break the rows.
          const Arg a(e.texto), b(e.texto2);
          return QString::number(DLL_DifAnoMes(&a, &b));
      }}},
    {"DataJuliana",
     {[](const Entrada &e) { return QString::number(dataJuliana(e.data)); }, numeroDeData(DLL_DataJuliana)}},
    {"Juliano",
     {[](const Entrada &e) { return QString::number(juliano(e.data)); }, numeroDeData(DLL_Juliano)}},
    {"DiaSemana",
     {[](const Entrada &e) { return diaSemana(e.data, e.numero); },
      [](const Entrada &e) {
          FxTexto r;
          // The number chooses the language, 1 for Portuguese and 2 for Spanish; the rows for 0
          // and 3 expect an empty text, not an error.
          DLL_DiaSemana(&r, e.data, e.numero);
          return resultadoDe(r);
      }}},
    {"UltimoDiaTdt",
     {[](const Entrada &e) { return comoTexto(ultimoDiaTdt(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_UltimoDiaTdt(e.data)); }}},
    {"UltimoDiaStr", {[](const Entrada &e) { return ultimoDiaStr(e.texto); }, deTexto(DLL_UltimoDiaStr)}},
    {"PrimeiroDiaTdt",
     {[](const Entrada &e) { return comoTexto(primeiroDiaTdt(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_PrimeiroDiaTdt(e.data)); }}},
    {"PrimeiroDiaMes",
     {[](const Entrada &e) { return comoTexto(primeiroDiaMes(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_PrimeiroDiaMes(e.data)); }}},
    {"PrimeiroDiaStr",
     {[](const Entrada &e) { return primeiroDiaStr(e.texto); }, deTexto(DLL_PrimeiroDiaStr)}},
    {"PrimDiaSem",
     {[](const Entrada &e) { return comoTexto(primDiaSem(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_PrimDiaSem(e.data)); }}},
    {"UltDiaSem",
     {[](const Entrada &e) { return comoTexto(ultDiaSem(e.data)); },
      [](const Entrada &e) { return comoTexto(DLL_UltDiaSem(e.data)); }}},
};

namespace {

// The two ends of the 32-bit range check that month and year sums do not wrap: this value times 12
// is 25769803764, far beyond an int.
constexpr int kMaximo = std::numeric_limits<int32_t>::max();
// This one has no positive counterpart in 32 bits, so a routine that simply negated a backward
// step would overflow on it.
constexpr int kMinimo = std::numeric_limits<int32_t>::min();

TEST(DateArithmetic, MonthsAndYears) {
    // Stepping forward and back treat month ends differently. Forward, the day is only cut to fit:
    // 31 January 2024 plus 1 gives 29 February, and 28 February plus 1 stays on the 28th.
    // Backward, 30 April less 1 gives 31 March, and even 30 January less 1 gives 31 December.
    // Results outside the years 1 to 9999 are expected as kErroConversao. In SomaMesAnoMes the
    // year changes between months 12 and 1, so "202400" plus 13 gives "202501", while "202413"
    // plus 1 never meets that border.
    const std::vector<Caso> casos = {
        {"AnoBissexto", {.numero = 1900}, "false"},
        {"AnoBissexto", {.numero = 2000}, "true"},
        {"AnoBissexto", {.numero = 2100}, "false"},
        {"AnoBissexto", {.numero = 2024}, "true"},
        {"SomaMes", {.data = encodeDate(2024, 1, 31), .numero = 1}, "2024-02-29 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2023, 1, 31), .numero = 1}, "2023-02-28 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 2, 28), .numero = 1}, "2024-03-28 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 3, 31), .numero = -1}, "2024-02-29 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2023, 3, 31), .numero = -1}, "2023-02-28 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 4, 30), .numero = -1}, "2024-03-31 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 1, 30), .numero = -1}, "2023-12-31 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2025, 2, 28), .numero = -12}, "2024-02-29 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2023, 2, 28), .numero = -12}, "2022-02-28 00:00:00.000"},
        // any 28 February counts as the end of its month
        {"SomaMes", {.data = encodeDate(2024, 2, 28), .numero = -1}, "2024-01-31 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 5, 15), .numero = -13}, "2023-04-15 00:00:00.000"},
        {"SomaMes", {.data = encodeDate(2024, 11, 15), .numero = 2}, "2025-01-15 00:00:00.000"},
        {"SomaMes",
         {.data = encodeDateTime(2024, 5, 15, 10, 30, 0, 0), .numero = 1},
         "2024-06-15 10:30:00.000"},
        {"SomaMes",
         {.data = encodeDateTime(1899, 12, 29, 6, 0, 0, 0), .numero = 1},
         "1900-01-29 06:00:00.000",
         "whole-month steps keep the time before 30 December 1899"},
        {"SomaMes", {.data = encodeDate(9999, 12, 31), .numero = 1}, kErroConversao},
        {"SomaMes", {.data = encodeDate(1, 1, 15), .numero = -1}, kErroConversao},
        {"SomaMes", {.data = encodeDate(2024, 6, 15), .numero = kMaximo}, kErroConversao},
        {"SomaMes", {.data = encodeDate(2024, 6, 15), .numero = kMinimo}, kErroConversao},
        {"SomaAno", {.data = encodeDate(2024, 2, 29), .numero = 1}, "2025-02-28 00:00:00.000"},
        {"SomaAno", {.data = encodeDate(2024, 6, 15), .numero = -2023}, "0001-06-15 00:00:00.000"},
        {"SomaAno",
         {.data = encodeDate(2024, 6, 15), .numero = kMaximo},
         kErroConversao,
         "years x 12 without overflow"},
        {"SomaMesAnoMes", {.texto = "202412", .numero = 1}, "202501"},
        {"SomaMesAnoMes", {.texto = "202401", .numero = -1}, "202312"},
        {"SomaMesAnoMes", {.texto = "20243", .numero = 0}, "202403"},
        {"SomaMesAnoMes", {.texto = "202406", .numero = 24}, "202606"},
        {"SomaMesAnoMes", {.texto = "202406", .numero = -30}, "202112"},
        // a month past 12 counts on in its year
        {"SomaMesAnoMes", {.texto = "202413", .numero = 1}, "202414"},
        {"SomaMesAnoMes", {.texto = "202415", .numero = -4}, "202411"},
        {"SomaMesAnoMes", {.texto = "202400", .numero = 13}, "202501"},
        {"SomaMesAnoMes", {.texto = "999912", .numero = 1}, kErroConversao},
        {"SomaMesAnoMes", {.texto = "202406", .numero = 2000000000}, kErroConversao, "computed, not stepped"},
        {"SomaMesAnoMes", {.texto = "2024ab", .numero = 1}, kErroConversao},
        {"DifMes", {.data = encodeDate(2024, 3, 1), .data2 = encodeDate(2024, 1, 31)}, "2"},
        {"DifMes", {.data = encodeDate(2024, 1, 31), .data2 = encodeDate(2024, 3, 1)}, "-2"},
        {"DifAnoMes", {.texto = "202401", .texto2 = "202403"}, "2"},
        {"DifAnoMes", {.texto = "202403", .texto2 = "202401"}, "-2"},
        {"DifAnoMes", {.texto = "202312", .texto2 = "202401"}, "1"},
        {"DifAnoMes", {.texto = "2024xx", .texto2 = "202401"}, kErroConversao},
    };
    // The first field of a row must be a key of the table passed here, spelled exactly alike.
    confere(kRotinasAritmetica, casos);
}

TEST(DateArithmetic, DayCountsAndWeekdays) {
    const rtl::DateTime primeiroDe2024 = encodeDate(2024, 1, 1);  // a Monday
    // DataJuliana and Juliano count a leap day every fourth year, centuries included. Hence 31
    // December 2100 is day 366, although AnoBissexto answers false for 2100, and 1 January 2024 is
    // 2023 x 365 + 505 + 1 = 738901. DiaSemana does not share that count: its rows for 1900 and
    // 2101 expect Gregorian weekdays, so the weekday cannot be derived from Juliano.
    const std::vector<Caso> casos = {
        {"DataJuliana", {.data = encodeDate(2024, 12, 31)}, "366"},
        {"DataJuliana", {.data = encodeDate(2100, 12, 31)}, "366"},
        {"DataJuliana", {.data = encodeDate(2023, 12, 31)}, "365"},
        {"DataJuliana", {.data = encodeDate(2024, 3, 1)}, "61"},
        {"Juliano", {.data = encodeDate(1, 1, 1)}, "1"},
        {"Juliano", {.data = primeiroDe2024}, "738901"},
        {"DiaSemana", {.data = primeiroDe2024, .numero = 1}, "Segunda"},
        {"DiaSemana", {.data = primeiroDe2024, .numero = 2}, "Lunes"},
        {"DiaSemana", {.data = primeiroDe2024, .numero = 3}, ""},
        {"DiaSemana", {.data = primeiroDe2024, .numero = 0}, ""},
        {"DiaSemana", {.data = encodeDate(2024, 1, 3), .numero = 1}, "Quarta"},
        {"DiaSemana", {.data = encodeDate(2024, 1, 3), .numero = 2}, "Miércoles"},
        {"DiaSemana", {.data = encodeDate(2024, 1, 6), .numero = 2}, "Sábado"},
        {"DiaSemana", {.data = encodeDate(2024, 1, 7), .numero = 1}, "Domingo"},
        {"DiaSemana",
         {.data = encodeDate(2101, 1, 1), .numero = 1},
         "Sábado",
         "the Gregorian weekday after February 2100"},
        {"DiaSemana",
         {.data = encodeDate(1900, 1, 1), .numero = 1},
         "Segunda",
         "the Gregorian weekday before March 1900"},
    };
    confere(kRotinasAritmetica, casos);
}

// The routines differ in what they do with the time of day: UltimoDiaTdt, PrimDiaSem and UltDiaSem
// carry 10:30 over to the new date, while PrimeiroDiaTdt and PrimeiroDiaMes return midnight.
TEST(DateArithmetic, FirstAndLastDays) {
    // A Wednesday with a time of day, so both week routines have to move the date and keep the
    // hour.
    const rtl::DateTime quarta = encodeDateTime(2024, 1, 10, 10, 30, 0, 0);
    // Weeks run from Sunday to Saturday: Wednesday 10 January 2024 gives the 7th and the 13th, and
    // a date already on the wanted day stays put. 1 January of year 1 is a Monday and 31 December
    // 9999 a Friday, so their week borders fall outside the calendar and raise the conversion
    // error. In the text rows the whole date is checked although its day gets replaced, so
    // "31/02/2024" fails. Two-digit years split between centuries, 24 giving 2024 and 50 giving
    // 1950; the one-digit year 7 becomes 2027 under the clock setting its row names.
    confere(
        kRotinasAritmetica,
        {
            {"UltimoDiaTdt", {.data = encodeDate(2024, 1, 1)}, "2024-01-31 00:00:00.000"},
            {"UltimoDiaTdt", {.data = encodeDateTime(2024, 2, 15, 10, 30, 0, 0)}, "2024-02-29 10:30:00.000"},
            {"UltimoDiaTdt",
             {.data = encodeDate(9999, 12, 15)},
             "9999-12-31 00:00:00.000",
             "no step past December 9999"},
            {"UltimoDiaStr", {.texto = "15/02/24"}, "29/02/2024"},
            {"UltimoDiaStr", {.texto = "15/02/50"}, "28/02/1950"},
            {"UltimoDiaStr", {.texto = "15/02/2023"}, "28/02/2023"},
            {"UltimoDiaStr", {.texto = "15/02/xx"}, kErroConversao},
            {"UltimoDiaStr", {.texto = "31/02/2024"}, kErroConversao},
            {"PrimeiroDiaTdt",
             {.data = encodeDateTime(2024, 2, 15, 10, 30, 0, 0)},
             "2024-02-01 00:00:00.000"},
            {"PrimeiroDiaMes",
             {.data = encodeDateTime(2024, 2, 15, 10, 30, 0, 0)},
             "2024-02-01 00:00:00.000"},
            {"PrimeiroDiaStr", {.texto = "15/02/2024"}, "01/02/2024"},
            {"PrimeiroDiaStr", {.texto = "15/2/7"}, "01/02/2027", nullptr, Relogio::Ano},
            {"PrimDiaSem", {.data = encodeDateTime(2024, 1, 7, 10, 30, 0, 0)}, "2024-01-07 10:30:00.000"},
            {"PrimDiaSem", {.data = quarta}, "2024-01-07 10:30:00.000"},
            {"PrimDiaSem",
             {.data = encodeDateTime(1899, 12, 28, 6, 0, 0, 0)},
             "1899-12-24 06:00:00.000",
             "whole-day steps keep the time before 30 December 1899"},
            {"PrimDiaSem", {.data = encodeDate(1, 1, 1)}, kErroConversao},
            {"UltDiaSem", {.data = encodeDate(2024, 1, 6)}, "2024-01-06 00:00:00.000"},
            {"UltDiaSem", {.data = quarta}, "2024-01-13 10:30:00.000"},
            {"UltDiaSem", {.data = encodeDate(9999, 12, 31)}, kErroConversao},
        });
}

}  // namespace
}  // namespace qxs::utility::testing
