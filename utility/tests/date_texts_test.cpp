// The date and time text conversions: every worked example, through the C++ API and through the exports.
#include <gtest/gtest.h>

#include <limits>

#include "../sql/tests/qstring_printer.h"
#include "date_rows.h"
#include "rtl/format_settings.h"
#include "utility/date_texts.h"

namespace qxs::utility::testing {
namespace {

using rtl::encodeDate;
using rtl::encodeDateTime;

// Wraps a C++ function of a date-time as a row's call. R is deduced from the function pointer, so
// the table can pass a bare function name, and text and number results both end up as the text a
// row expects, such as 2024 from ano as "2024".
template <typename R>
std::function<QString(const Entrada &)> apiDeData(R (*f)(rtl::DateTime)) {
    return [f](const Entrada &e) {
        // The choice has to be made at compile time: QString::number takes no QString, so with a
        // plain if the text routines would not compile.
        if constexpr (std::is_same_v<R, QString>)
            return f(e.data);
        else
            return QString::number(f(e.data));
    };
}
// The counterpart for functions of a text. It lets a conversion error pass through, because
// confere catches it around the call and turns it into kErroConversao.
template <typename R>
std::function<QString(const Entrada &)> apiDeTexto(R (*f)(const QString &)) {
    return [f](const Entrada &e) {
        // The date-time case must come before the general one. A DateTime is a floating number
        // that QString::number would accept, so 2024-03-01 would come out as its day count,
        // "45352", instead of "2024-03-01 00:00:00.000".
        if constexpr (std::is_same_v<R, QString>)
            return f(e.texto);
        else if constexpr (std::is_same_v<R, rtl::DateTime>)
            return comoTexto(f(e.texto));
        else
            return QString::number(f(e.texto));
    };
}

}  // namespace

// Pairs each routine's C++ function with its export under the name the rows use; confere stops at
// a row whose name is not here. The two adapters of an entry must write the result in the same
// form, since both sides are compared as text. The table stays outside the unnamed namespace
// because date_rows.h declares it extern and todasAsRotinas merges it with the other families.
// That merge keeps the first entry of a repeated name, so names must be unique across families.
const std::map<QString, Rotina> kRotinasTextos = {
    {"DmaPDma", {apiDeData(dmaPDma), deData(DLL_DmaPDma)}},
    {"DataPMda", {apiDeData(dataPMda), deData(DLL_DataPMda)}},
    {"DataPMdaHms", {apiDeData(dataPMdaHms), deData(DLL_DataPMdaHms)}},
    {"DataPAm", {apiDeData(dataPAm), deData(DLL_DataPAm)}},
    {"DataPAmInt", {apiDeData(dataPAmInt), numeroDeData(DLL_DataPAmInt)}},
    {"DataPAmd", {apiDeData(dataPAmd), numeroDeData(DLL_DataPAmd)}},
    {"DataPMa", {apiDeData(dataPMa), deData(DLL_DataPMa)}},
    {"DataPDm", {apiDeData(dataPDm), deData(DLL_DataPDm)}},
    {"DataPMd", {apiDeData(dataPMd), deData(DLL_DataPMd)}},
    {"StrAno4", {apiDeData(strAno4), deData(DLL_StrAno4)}},
    {"StrAno2", {apiDeData(strAno2), deData(DLL_StrAno2)}},
    {"StrMes", {apiDeData(strMes), deData(DLL_StrMes)}},
    {"StrDia", {apiDeData(strDia), deData(DLL_StrDia)}},
    {"Ano", {apiDeData(ano), numeroDeData(DLL_Ano)}},
    {"Mes", {apiDeData(mes), numeroDeData(DLL_Mes)}},
    {"Dia", {apiDeData(dia), numeroDeData(DLL_Dia)}},
    {"Seculo", {apiDeData(seculo), deData(DLL_Seculo)}},
    {"DmaPMda", {apiDeTexto(dmaPMda), deTexto(DLL_DmaPMda)}},
    {"MdaPDma", {apiDeTexto(mdaPDma), deTexto(DLL_MdaPDma)}},
    {"MdaPMa", {apiDeTexto(mdaPMa), deTexto(DLL_MdaPMa)}},
    {"DmaPMa", {apiDeTexto(dmaPMa), deTexto(DLL_DmaPMa)}},
    {"DmaPAm", {apiDeTexto(dmaPAm), deTexto(DLL_DmaPAm)}},
    {"MdaPAm", {apiDeTexto(mdaPAm), deTexto(DLL_MdaPAm)}},
    {"AmPDma", {apiDeTexto(amPDma), deTexto(DLL_AmPDma)}},
    {"AmPMda", {apiDeTexto(amPMda), deTexto(DLL_AmPMda)}},
    {"AmPMa", {apiDeTexto(amPMa), deTexto(DLL_AmPMa)}},
    {"AmdPDma", {apiDeTexto(amdPDma), deTexto(DLL_AmdPDma)}},
    {"DataPAmdF", {apiDeTexto(dataPAmdF), deTexto(DLL_DataPAmdF)}},
    {"HoraPHmsF", {apiDeTexto(horaPHmsF), deTexto(DLL_HoraPHmsF)}},
    {"DmaPAmd", {apiDeTexto(dmaPAmd), numeroDeTexto(DLL_DmaPAmd)}},
    {"MdaPData", {apiDeTexto(mdaPData), dataDeTexto(DLL_MdaPData)}},
    {"AmPData", {apiDeTexto(amPData), dataDeTexto(DLL_AmPData)}},
    {"AmdPData", {apiDeTexto(amdPData), dataDeTexto(DLL_AmdPData)}},
    {"DataHoraStrToDateTime",
     {[](const Entrada &e) { return comoTexto(dataHoraStrToDateTime(e.texto, e.texto2)); },
      [](const Entrada &e) {
          // The arguments are named objects because the FxTexto handed to the export points into
          // the QString held by Arg, which must live until the call returns. Arg overloads &, so
          // &texto is a pointer to that FxTexto.
          const Arg texto(e.texto), formato(e.texto2);
          // For a row that expects kErroConversao this text is ignored: confere then looks at
          // FX_UltimoErro alone.
          return comoTexto(DLL_DataHoraStrToDateTime(&texto, &formato));
      }}},
};

namespace {

// Day and month are different single digits, so a swapped order or a lost leading zero shows in
// the result.
const rtl::DateTime k2024 = encodeDate(2024, 3, 5);
// The literal year 49, not 1949. With kAno50 it marks the two sides of the century rule: routines
// that widen a two-digit year give 2049 for 49 and 1950 for 50, while StrAno4 and DataPMda leave
// it as it is.
const rtl::DateTime kAno49 = encodeDate(49, 7, 8);
const rtl::DateTime kAno50 = encodeDate(50, 7, 8);
// Finite but far beyond any calendar date, so it tests the range check separately from the NaN
// row.
const rtl::DateTime kForaDaFaixa = 1e300;

// Some rows fix less obvious results. Years are not padded to four digits: 2 January 999 is
// "0201999" in DmaPDma. DataPMdaHms leaves out the time at exact midnight, yet one millisecond
// later writes 00:00:00. In -1.5 the fraction counts forward from day -1, which gives noon on 29
// December 1899. StrAno2 gives three digits for 2100, "100".
TEST(DateTexts, FromADateTime) {
    confere(
        kRotinasTextos,
        {
            {"DmaPDma", {.data = k2024}, "05032024"},
            {"DmaPDma", {.data = kAno49}, "08072049"},
            {"DmaPDma", {.data = encodeDate(999, 1, 2)}, "0201999"},
            {"DmaPDma", {.data = kForaDaFaixa}, kErroConversao},
            {"DmaPDma", {.data = std::numeric_limits<double>::quiet_NaN()}, kErroConversao},
            {"DataPMda", {.data = k2024}, "03/05/2024"},
            {"DataPMda", {.data = kAno49}, "07/08/49"},
            {"DataPMdaHms", {.data = k2024}, "03/05/2024"},
            {"DataPMdaHms", {.data = encodeDateTime(2024, 3, 5, 0, 0, 0, 1)}, "03/05/2024 00:00:00"},
            {"DataPMdaHms", {.data = encodeDateTime(2024, 3, 5, 13, 14, 15, 0)}, "03/05/2024 13:14:15"},
            {"DataPMdaHms", {.data = -1.5}, "12/29/1899 12:00:00"},
            {"DataPAm", {.data = k2024}, "202403"},
            {"DataPAm", {.data = kAno49}, "204907"},
            {"DataPAmInt", {.data = k2024}, "202403"},
            {"DataPAmInt", {.data = kAno50}, "195007"},
            {"DataPAmd", {.data = k2024}, "20240305"},
            {"DataPAmd", {.data = kAno50}, "19500708"},
            {"DataPAmd", {.data = encodeDate(9999, 12, 31)}, "99991231"},
            {"DataPMa", {.data = k2024}, "03/2024"},
            {"DataPMa", {.data = kAno49}, "07/2049"},
            {"DataPDm", {.data = k2024}, "05/03"},
            {"DataPMd", {.data = k2024}, "0305"},
            {"StrAno4", {.data = k2024}, "2024"},
            {"StrAno4", {.data = kAno49}, "49"},
            {"StrAno4", {.data = kAno50}, "50"},
            {"StrAno2", {.data = encodeDate(1999, 1, 1)}, "99"},
            {"StrAno2", {.data = encodeDate(2000, 1, 1)}, "00"},
            {"StrAno2", {.data = encodeDate(2005, 1, 1)}, "05"},
            {"StrAno2", {.data = encodeDate(2100, 1, 1)}, "100"},
            {"StrAno2", {.data = encodeDate(1900, 1, 1)}, "00"},
            {"StrAno2", {.data = encodeDate(1899, 12, 31)}, kErroConversao, "no two-digit text before 1900"},
            {"StrMes", {.data = k2024}, "03"},
            {"StrDia", {.data = k2024}, "05"},
            {"Ano", {.data = k2024}, "2024"},
            {"Ano", {.data = kAno49}, "2049"},
            {"Ano", {.data = kAno50}, "1950"},
            {"Mes", {.data = k2024}, "3"},
            {"Dia", {.data = k2024}, "5"},
            {"Seculo", {.data = k2024}, "20"},
            {"Seculo", {.data = encodeDate(999, 1, 1)}, "99"},
            {"Seculo", {.data = encodeDate(5, 1, 1)}, "5"},
        });
}

TEST(DateTexts, FromATextToAText) {
    // Short years are completed differently by routine. DmaPMda reads 7 as 2007, MdaPMa leaves it
    // as 7, and DmaPMa, DmaPAm and MdaPAm put the leading digits of the clock's year before it:
    // under 2024, 7 becomes 2027 and 124 becomes 2124. Those rows need Relogio::Ano, or the export
    // would fail once the machine's year begins with other digits. In MdaPDma each separator moves
    // with the piece before it, so "01/05" swaps "01/" and "05" into "0501/".
    const std::vector<Caso> casos = {
        {"DmaPMda", {.texto = "5/1/24"}, "01/05/2024"},
        {"DmaPMda", {.texto = "5/1/7"}, "01/05/2007"},
        {"DmaPMda", {.texto = "5/1/99"}, "01/05/1999"},
        {"DmaPMda", {.texto = "05/01/2024"}, "01/05/2024"},
        {"DmaPMda", {.texto = "1/2/3/2024"}, "02/01/2024"},  // a third separator drops the piece it closes
        // no year: the last piece is taken as one
        {"DmaPMda", {.texto = "5/1"}, "/05/2001"},
        {"DmaPMda", {.texto = "5/1/ab"}, kErroConversao},
        {"MdaPDma", {.texto = "01/05/2024"}, "05/01/2024"},
        {"MdaPDma", {.texto = "20240105"}, "20240105"},
        {"MdaPDma", {.texto = "1/2/3/2024"}, "2/1/3/"},
        {"MdaPDma", {.texto = "01/05"}, "0501/"},
        {"MdaPMa", {.texto = "01/05/2024"}, "01/2024"},
        {"MdaPMa", {.texto = "1/5/24"}, "01/2024"},
        {"MdaPMa", {.texto = "1/5/50"}, "01/1950"},
        {"MdaPMa", {.texto = "1/5/7"}, "01/7"},
        {"MdaPMa", {.texto = "1/5/ab"}, kErroConversao},
        {"DmaPMa", {.texto = "5/1/24"}, "01/2024"},
        {"DmaPMa", {.texto = "5/1/7"}, "01/2027", nullptr, Relogio::Ano},
        {"DmaPMa", {.texto = "5/1/124"}, "01/2124", nullptr, Relogio::Ano},
        {"DmaPMa", {.texto = "05/01/2024"}, "01/2024"},
        {"DmaPMa", {.texto = "5/1/xx"}, kErroConversao},
        {"DmaPAm", {.texto = "5/1/7"}, "202701", nullptr, Relogio::Ano},
        {"DmaPAm", {.texto = "5/1/124"}, "212401", nullptr, Relogio::Ano},
        {"DmaPAm", {.texto = "05/01/2024"}, "202401"},
        {"DmaPAm", {.texto = "1/2/3/24"}, "202402"},
        {"MdaPAm", {.texto = "01/05/2024"}, "202401"},
        {"MdaPAm", {.texto = "1/5/7"}, "202701", nullptr, Relogio::Ano},
        {"AmPDma", {.texto = "202403"}, "01/03/2024"},
        {"AmPDma", {.texto = "2024"}, "01//2024"},
        {"AmPMda", {.texto = "202403"}, "03/01/2024"},
        {"AmPMda", {.texto = ""}, "/01/"},
        {"AmPMa", {.texto = "202403"}, "03/2024"},
        {"AmdPDma", {.texto = "20240305"}, "05/03/2024"},
        {"DataPAmdF", {.texto = "05032024"}, "05/03/2024"},
        {"DataPAmdF", {.texto = "0503"}, "05/03/"},
        {"HoraPHmsF", {.texto = "101520"}, "10:15:20"},
        {"HoraPHmsF", {.texto = "1015"}, "10:15:"},
    };
    confere(kRotinasTextos, casos);
}

// Holds the text routines that return an empty text unchanged. AmPMda is left out because it still
// writes its separators and day, "/01/"; DmaPAmd raises the conversion error on an empty text, and
// the routines that return a date have their own results, tested below.
TEST(DateTexts, AnEmptyTextGivesTheEmptyText) {
    std::vector<Caso> casos;
    // Caso keeps just the pointer to the name, which is sound here because string literals live as
    // long as the program.
    for (const char *rotina : {"DmaPMda", "MdaPDma", "MdaPMa", "DmaPMa", "DmaPAm", "MdaPAm", "AmPDma",
                               "AmPMa", "AmdPDma", "DataPAmdF", "HoraPHmsF"})
        casos.push_back({rotina, {.texto = ""}, ""});
    confere(kRotinasTextos, casos);
}

// DmaPAmd joins the pieces in reverse order without padding them: "5/1/2024" becomes 2024, 1, 5
// and so 202415, and it takes "05/01/2024" to reach 20240105. AmdPData accepts six digits, with
// the same split at 49 and 50, or eight; the seven-digit row is an error.
TEST(DateTexts, FromATextToANumberOrADate) {
    // An empty text is a valid input for MdaPData, AmPData and AmdPData and stands for this date.
    const QString primeiroDe1900 = "1900-01-01 00:00:00.000";
    const std::vector<Caso> casos = {
        {"DmaPAmd", {.texto = "5/1/2024"}, "202415"},
        {"DmaPAmd", {.texto = "05/01/2024"}, "20240105"},
        // an empty piece fills no place
        {"DmaPAmd", {.texto = "/5/1/2024"}, "202415"},
        {"DmaPAmd", {.texto = "2024"}, "2024"},
        {"DmaPAmd", {.texto = "5/x/2024"}, kErroConversao},
        {"DmaPAmd", {.texto = ""}, kErroConversao},
        {"MdaPData", {.texto = "01/05/2024"}, "2024-01-05 00:00:00.000"},
        {"MdaPData", {.texto = "1/5/7"}, "2027-01-05 00:00:00.000", nullptr, Relogio::Ano},
        {"MdaPData", {.texto = ""}, primeiroDe1900},
        {"MdaPData", {.texto = "13/05/2024"}, kErroConversao},
        {"MdaPData", {.texto = "02/30/2024"}, kErroConversao},
        {"AmPData", {.texto = "202403"}, "2024-03-01 00:00:00.000"},
        {"AmPData", {.texto = ""}, primeiroDe1900},
        {"AmPData", {.texto = "202413"}, kErroConversao},
        {"AmPData", {.texto = "2024ab"}, kErroConversao},
        {"AmdPData", {.texto = "490115"}, "2049-01-15 00:00:00.000"},
        {"AmdPData", {.texto = "500115"}, "1950-01-15 00:00:00.000"},
        {"AmdPData", {.texto = "20240305"}, "2024-03-05 00:00:00.000"},
        {"AmdPData", {.texto = ""}, primeiroDe1900},
        {"AmdPData", {.texto = "20241305"}, kErroConversao},
        {"AmdPData", {.texto = "2024030"}, kErroConversao},
        {"DataHoraStrToDateTime",
         {.texto = "2024-01-05T10:20:30", .texto2 = "yyyy-mm-dd"},
         "2024-01-05 10:20:30.000"},
        {"DataHoraStrToDateTime",
         {.texto = "2024-01-05t08:00", .texto2 = "YYYY-MM-DD"},
         "2024-01-05 08:00:00.000"},
        {"DataHoraStrToDateTime",
         {.texto = "05-01-2024 10:20", .texto2 = "dd-mm-yyyy"},
         "2024-01-05 10:20:00.000"},
        {"DataHoraStrToDateTime", {.texto = "01-05-2024", .texto2 = "mm/dd/yyyy"}, "2024-01-05 00:00:00.000"},
        // a format without y, m or d reads month first
        {"DataHoraStrToDateTime", {.texto = "01-05-2024", .texto2 = "hh:nn"}, "2024-01-05 00:00:00.000"},
        {"DataHoraStrToDateTime",
         {.texto = "", .texto2 = "yyyy-mm-dd"},
         comoTexto(kRelogioFixo),
         nullptr,
         Relogio::Momento},
        {"DataHoraStrToDateTime",
         {.texto = "05/01/2024", .texto2 = "dd/mm/yyyy"},
         comoTexto(kRelogioFixo),
         nullptr,
         Relogio::Momento},
    };
    // In the Relogio::Momento rows the C++ side must give the fixed clock exactly, while the
    // export is held between two readings of the machine's clock. Comparing those as text works
    // because comoTexto writes fixed-width fields from year down to millisecond.
    confere(kRotinasTextos, casos);
}

}  // namespace
}  // namespace qxs::utility::testing
