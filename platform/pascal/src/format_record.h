#pragma once

#include <optional>

#include "pascal/value.h"
#include "rtl/format_settings.h"

namespace qxs::pascal::detail {

// The fields of TFormatSettings, also readable and writable as the unit's format variables.
enum class FormatField {
    DateSeparator,
    TimeSeparator,
    ShortDateFormat,
    LongDateFormat,
    ShortTimeFormat,
    LongTimeFormat,
    DecimalSeparator,
    ThousandSeparator,
    TwoDigitYearCenturyWindow,
    TimeAMString,
    TimePMString,
    ShortMonthNames,
    LongMonthNames,
    ShortDayNames,
    LongDayNames,
};

std::optional<FormatField> formatFieldByName(const QString &upperName);
Value readFormatField(const rtl::FormatSettings &settings, FormatField field);
void writeFormatField(rtl::FormatSettings &settings, FormatField field, const Value &value);

// A TFormatSettings record holding the settings.
Value formatSettingsValue(const rtl::FormatSettings &settings);
// The settings of a TFormatSettings record; nullptr for any other value.
const rtl::FormatSettings *asFormatSettings(const Value &value);

}  // namespace qxs::pascal::detail
