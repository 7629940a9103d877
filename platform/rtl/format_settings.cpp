/*
 * Keeps one set of format settings for the whole process, starting with the Brazilian conventions.
 * formatSettings() returns a reference to that set and setFormatSettings() assigns over it in
 * place, so references taken earlier show the new values.
 */
#include "rtl/format_settings.h"

namespace qxs::rtl {

namespace {

// Built on first use, so it is ready even for code that runs during static initialisation.
FormatSettings &processSettings() {
    static FormatSettings settings = brazilianFormatSettings();
    return settings;
}

}  // namespace

FormatSettings brazilianFormatSettings() {
    FormatSettings s;
    s.dateSeparator = QLatin1Char('/');
    s.timeSeparator = QLatin1Char(':');
    s.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    // The quotes keep the "d" of "de" from being read as the day. 5 March 2024 gives "terça-feira,
    // 5 de março de 2024".
    s.longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    s.shortTimeFormat = QStringLiteral("hh:nn");
    s.longTimeFormat = QStringLiteral("hh:nn:ss");
    s.decimalSeparator = QLatin1Char(',');
    s.thousandSeparator = QLatin1Char('.');
    s.currencyString = QStringLiteral("R$");
    s.currencyFormat = 2;
    s.negCurrFormat = 9;
    s.currencyDecimals = 2;
    s.twoDigitYearCenturyWindow = 50;
    s.timeAMString = QStringLiteral("AM");
    s.timePMString = QStringLiteral("PM");
    // January comes first because the date writer looks names up by month minus one.
    s.shortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                         QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                         QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                         QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    s.longMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    // The order must match dayOfWeek() minus one, the index the date writer uses.
    s.shortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                       QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                       QStringLiteral("sáb")};
    s.longDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                      QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                      QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                      QStringLiteral("sábado")};
    return s;
}

// As a default argument in convert.h this is called anew for each conversion, so changed settings
// apply from the next call.
const FormatSettings &formatSettings() {
    return processSettings();
}

void setFormatSettings(const FormatSettings &settings) {
    processSettings() = settings;
}

}  // namespace qxs::rtl
