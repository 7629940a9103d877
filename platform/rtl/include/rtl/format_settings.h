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
