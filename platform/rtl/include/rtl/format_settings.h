#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace qxs::rtl {

// The separators, patterns and names that the readers and writers use.
struct FormatSettings {
    QChar dateSeparator{'/'};
    QChar timeSeparator{':'};
    QString shortDateFormat{"dd/mm/yyyy"};
    QString longDateFormat;
    QString shortTimeFormat{"hh:nn"};
    QString longTimeFormat{"hh:nn:ss"};
    QChar decimalSeparator{','};
    QChar thousandSeparator{'.'};
    QString currencyString{"R$"};
    // The place of the currency symbol, in the platform's numbering: 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$".
    int currencyFormat{2};
    // The form of a negative amount, 0 to 15 in the platform's numbering (1 "-R$1", 9 "-R$ 1", 14 "(R$ 1)"…).
    int negCurrFormat{9};
    int currencyDecimals{2};
    // A two-digit year is read within the hundred years that start this many years before the current one.
    int twoDigitYearCenturyWindow{50};
    QString timeAMString;
    QString timePMString;
    QStringList shortMonthNames;  // 12 names, January first
    QStringList longMonthNames;
    QStringList shortDayNames;  // 7 names, Sunday first
    QStringList longDayNames;
};

// The Brazilian settings with Portuguese names.
FormatSettings brazilianFormatSettings();

// The process's settings: Brazilian unless changed; never taken from the process locale. Change them
// at start-up, before other threads read them; a routine that needs other settings for one call passes
// its own FormatSettings instead.
const FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &settings);

}  // namespace qxs::rtl
