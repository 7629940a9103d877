/*
 * Cuts numbers to a count of decimals, averages kilometres per month between two dates, and
 * derives withheld-tax amounts from percentages. The tax routines share one cent rounding and
 * return through reference parameters that later steps read back, so the order of their
 * assignments matters. Truncation goes through text written and read with the same format
 * settings, and the date routine compares whole milliseconds rather than fractional days.
 */
#include "utility/tax_truncation.h"

#include <algorithm>
#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"
#include "rtl/rounding.h"
#include "rtl/text.h"

namespace qxs::utility {

namespace {

constexpr qint64 kMilissegundosPorDia = 86400000;
// The fixed writer holds 18 decimals; the fraction is written with one more than the count kept.
constexpr int kMaiorContaDeDecimais = 17;

// Cent rounding, halves away from zero, in extended precision.
long double centavos(long double x) {
    // 1.236 becomes 123.6, plus 0.5 is 124.1, cut to 124, giving 1.24; -1.236 gives -1.24 in the
    // same way.
    return std::trunc(x >= 0 ? x / 0.01L + 0.5L : x / 0.01L - 0.5L) * 0.01L;
}

// The date-time as whole milliseconds: whole days, plus the time of day rounded to milliseconds.
qint64 milissegundos(rtl::DateTime data) {
    const long double dia = std::trunc(static_cast<long double>(data));
    // The time counts forward even before day zero: -1.25 is day -1 plus a quarter day, -64800000.
    return rtl::trunc(dia) * kMilissegundosPorDia + rtl::round(std::fabs(data - dia) * kMilissegundosPorDia);
}

}  // namespace

double truncaValor(double valor, int decimais) {
    if (!std::isfinite(valor))
        throw rtl::EConvertError(QStringLiteral("TruncaValor: %1 não é um número finito").arg(valor));
    decimais = std::clamp(decimais, 0, kMaiorContaDeDecimais);
    const rtl::FormatSettings &configuracao = rtl::formatSettings();
    const long double inteiro = std::trunc(static_cast<long double>(valor));
    const long double fracao = valor - inteiro;
    // The digit beyond the cut absorbs binary error: 0.29, stored slightly below, is written as
    // 0.290 when two decimals are asked, and the cut leaves 0.29.
    const QString escrita = rtl::floatToStrF(fracao, rtl::FloatFormat::Fixed, 18, decimais + 1, configuracao);
    // The sign, the leading digit, the separator and the first `decimais` digits.
    const int sinal = escrita.startsWith(QLatin1Char('-')) ? 1 : 0;
    long double lida = 0;
    if (!rtl::tryStrToFloat(rtl::copy(escrita, 1, sinal + 2 + decimais), lida, configuracao))
        throw rtl::EConvertError(QStringLiteral("TruncaValor: \"%1\" não é um número").arg(escrita));
    return double(inteiro + lida);
}

int calculaKmMediaVeskUtils(rtl::DateTime primeiraData, int km, rtl::DateTime segundaData) {
    if (km <= 0) return 0;
    qint64 dias = 0;
    // Days are whole and unsigned, so the order of the dates does not matter. Without a positive
    // first date the span counts as one month. 3000 km over 45 days is 1.5 months, so 2000.
    if (primeiraData > 0)
        dias = std::llabs(milissegundos(primeiraData) - milissegundos(segundaData)) / kMilissegundosPorDia;
    long double meses = dias > 0 ? dias / 30.0L : 0;
    if (meses < 1) meses = 1;
    return int(rtl::round(km / meses));
}

void calculaValorICMSRetidoVeskUtils(const QString &a1, double a2, double a3, double a4, double a5, double a6,
                                     double a7, double a8, double a9, double &a10, double &a11, double &a12,
                                     const QString &a13, const QString &a14, double a15, double a16,
                                     bool a17) {
    a10 = 0;
    a11 = 0;
    a12 = 0;
    // Every assignment stores a double, as the arguments are; each expression is computed in extended
    // precision.
    using X = long double;
    const bool pr = a13 == QLatin1String("PR");
    // With a15 = a6 = 1000, a7 = 12, a3 = 200, a16 = 3 and a9 = 18: a12 = 120, a11 = 36, a10 = 156
    // / 18 * 100 = 866.67.
    if (a16 > 0) {
        a12 = double(centavos(X(a15) * a7 / 100));
        a11 = double(centavos((X(a6) + a3) * a16 / 100));
        if (a9 == 0) throw rtl::EDivByZero(QStringLiteral("ICMS retido: divisão por zero (a9 = 0)"));
        a10 = double(centavos((X(a12) + a11) / a9 * 100));
        return;
    }
    // Must come before the PR step lowers a6, since the default is the full a6.
    if (a15 == 0) a15 = a6;
    if (a8 > 0 && a1 == QLatin1String("V") && !a14.isEmpty() && (pr || a17)) {
        if (a7 > 0) a12 = double(centavos(X(a15) * a7 / 100));
        // With a6 = 1000, a7 = 12, a4 = 50, a8 = 18 and a3 = a15 = 0: a6 falls to 880, a10 = 1320,
        // a11 = 237.60 - 120 = 117.60.
        if (pr) a6 = double(X(a6) - a12);
        a10 = double(X(a3) + a6);
        if (a4 > 0) a10 = double(centavos((X(a4) / 100 + 1) * a10));
        a11 = double(centavos(X(a8) / 100 * a10) - a12);
    } else if (a8 > 0 && a1 == QLatin1String("V")) {
        // a12 stays 0 on this path; its amount is deducted inside a11.
        a10 = double(X(a3) + a6);
        if (a4 > 0) a10 = double(centavos((X(a4) / 100 + 1) * a10));
        a11 = double(centavos(X(a8) / 100 * a10) - (a7 > 0 ? centavos(X(a15) * a7 / 100) : 0));
    } else {
        a10 = double(X(a5) * a2);
        if (a7 > 0 && a1 == QLatin1String("P") && a9 > 0)
            a11 = double(centavos(X(a10) * a7 / 100) - centavos(X(a9) / 100 * a15));
        if (a8 > 0 && a1 == QLatin1String("B")) a11 = double(centavos(X(a8) / 100 * a10));
    }
}

void calculaValorICMSRetidoOPVeskUtils(double b1, double b2, double b3, double b4, double b5, double &b6,
                                       double &b7, double &b8) {
    using X = long double;
    b8 = double(centavos(X(b5) / 100 * b3));
    b6 = double(centavos((X(b4) / 100 + 1) * b2 * b1));
    // Comes last because it reads both other results: b1 = 2, b2 = 50, b3 = 200, b4 = 10, b5 = 18
    // give b8 = 36, b6 = 110, b7 = 36 - 19.80 = 16.20.
    b7 = double(b8 - centavos(X(b5) / 100 * b6));
}

}  // namespace qxs::utility
