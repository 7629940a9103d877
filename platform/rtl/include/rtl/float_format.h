#pragma once

#include <QString>

#include "rtl/format_settings.h"

namespace qxs::rtl {

// General format with 15 significant digits: fixed notation while the value is at least 0.00001 and has at
// most 15 whole digits, else scientific as "1E15" or "1,5E-6"; the last digit rounded half away from zero.
QString floatToStr(long double value, const FormatSettings &settings = formatSettings());

// Pattern writer: "0" digit, "#" optional digit, "." decimal separator, "," grouping, "E+" "E-" "e+" "e-"
// exponent, up to three sections split by ";" (positive, negative, zero), text in quotes written as is.
// Halves are rounded away from zero.
QString formatFloat(const QString &pattern, long double value,
                    const FormatSettings &settings = formatSettings());

enum class FloatFormat { General, Exponent, Fixed, Number };
// Fixed: digits after the separator; Number: the same with grouping marks; Exponent: precision significant
// digits and at least `digits` exponent digits; General: as floatToStr with the given precision.
QString floatToStrF(long double value, FloatFormat format, int precision, int digits,
                    const FormatSettings &settings = formatSettings());

}  // namespace qxs::rtl
