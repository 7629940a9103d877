#pragma once

#include <QString>

#include "rtl/datetime.h"

// Average mileage per month, the withheld state sales tax (ICMS retido) and the decimal truncation. Money and
// percentages are doubles (18 for 18 %); R(x) below is x rounded to cents, halves away from zero, in extended
// precision.
namespace qxs::utility {

// The whole part of the value plus its fraction written with decimais + 1 places (halves away from zero) and
// cut to `decimais` places, so the fraction may reach 1 (1.2399 with 2 gives 1.24, 5.96 with 0 gives 6).
// A negative count acts as 0, one above 17 as 17. Throws rtl::EConvertError for NaN and the infinities.
double truncaValor(double valor, int decimais);

// Kilometres per month between two dates: each date to whole milliseconds, whole days between them, months
// = days / 30 (at least 1), km / months rounded halves to even. Kilometres of 0 or less give 0; a first date
// of 0 or less gives the kilometres.
int calculaKmMediaVeskUtils(rtl::DateTime primeiraData, int km, rtl::DateTime segundaData);

// The withheld tax: a10, a11 and a12 are first set to 0, then the first case that applies sets them
// (a1 "V", "P" or "B" selects formulas; a13 is compared with "PR", a14 tested for emptiness; a16 > 0 is the
// first case, which divides by a9). Throws rtl::EDivByZero in that case when a9 is 0, with a12 and a11 set
// and a10 left 0.
void calculaValorICMSRetidoVeskUtils(const QString &a1, double a2, double a3, double a4, double a5, double a6,
                                     double a7, double a8, double a9, double &a10, double &a11, double &a12,
                                     const QString &a13, const QString &a14, double a15, double a16,
                                     bool a17);

// b8 = R(b5 / 100 x b3); b6 = R((b4 / 100 + 1) x b2 x b1); b7 = b8 - R(b5 / 100 x b6).
void calculaValorICMSRetidoOPVeskUtils(double b1, double b2, double b3, double b4, double b5, double &b6,
                                       double &b7, double &b8);

}  // namespace qxs::utility
