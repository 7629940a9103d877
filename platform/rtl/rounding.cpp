/*
 * Rounds and truncates extended-precision values, refusing with an exception a whole number that
 * does not fit in 64 bits.
 */
#include "rtl/rounding.h"

#include <cmath>
#include <limits>

#include "rtl/errors.h"

namespace qxs::rtl {

namespace {

qint64 checkedWhole(long double whole, long double original) {
    // 2^63 is exact in long double; every whole value below it fits in qint64.
    constexpr long double kLimit = 9223372036854775808.0L;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(whole >= -kLimit && whole < kLimit))
        throw EInvalidCast(QStringLiteral("Valor fora da faixa de inteiros: %1").arg(double(original)));
    return qint64(whole);
}

}  // namespace

qint64 round(long double value) {
    return checkedWhole(std::nearbyintl(value), value);
}

qint64 trunc(long double value) {
    return checkedWhole(std::truncl(value), value);
}

long double roundTo(long double value, int digits) {
    // Cents are scaled by 100, since a factor of 0.01 would be inexact.
    if (digits < 0) {
        const long double factor = std::pow(10.0L, -digits);
        return std::nearbyintl(value * factor) / factor;
    }
    // roundTo(1250, 2) divides to 12.5, takes the even 12 and gives 1200.
    const long double factor = std::pow(10.0L, digits);
    return std::nearbyintl(value / factor) * factor;
}

}  // namespace qxs::rtl
