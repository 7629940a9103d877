#pragma once

#include <QString>

#include "rtl/datetime.h"
#include "rtl/format_settings.h"

namespace qxs::rtl {

// Pattern writer for date-time values: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, c, "/" and ":" from the settings,
// text in single or double quotes written as is. An empty pattern writes as "c".
QString formatDateTime(const QString &pattern, DateTime value,
                       const FormatSettings &settings = formatSettings());

}  // namespace qxs::rtl
