#pragma once

#include <QString>

#include "rtl/format_settings.h"

// The process's format settings are Brazilian unless the machine settings say otherwise: the key
// `Software\Qorv\QxS\FormatoRegional` may hold DateSeparator, TimeSeparator, ShortDateFormat, LongDateFormat,
// ShortTimeFormat, LongTimeFormat, DecimalSeparator, ThousandSeparator and TwoDigitYearCenturyWindow. A value
// that is missing keeps the Brazilian one; the process locale is never read.
namespace qxs::settings {

inline const QString kFormatSettingsKey = QStringLiteral("Software\\Qorv\\QxS\\FormatoRegional");

// The Brazilian settings with the key's values laid over them. Throws SettingsError for a separator that is
// not exactly one character or a window that is not a whole number from 0 to 99.
rtl::FormatSettings formatSettingsFromMachine();

// Reads them and makes them the process's settings; programs call it once at start-up. A bad value leaves the
// settings as they were (Brazilian at start-up) and its reason comes back (empty when all went well).
QString applyMachineFormatSettings();

}  // namespace qxs::settings
