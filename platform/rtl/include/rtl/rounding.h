#pragma once

#include <QtGlobal>

namespace qxs::rtl {

// Nearest whole number, halves to even (2.5 gives 2, 3.5 gives 4). Throws EInvalidCast out of range.
qint64 round(long double value);
// Whole part toward zero. Throws EInvalidCast out of range.
qint64 trunc(long double value);
// Rounds to a power of ten: digits 2 gives hundreds, -2 gives cents; halves to even, in extended precision.
long double roundTo(long double value, int digits);

}  // namespace qxs::rtl
