#pragma once

#include <QChar>
#include <QString>

// Numbers: readers of decimal texts in the format settings, Boolean conversions, powers and rounding,
// zero-filled number texts and the amount in words. The decimal truncation (DLL_Trunca) is truncaValor of
// utility/tax_truncation.h.
namespace qxs::utility {

// Every grouping mark removed ("," when the settings' decimal separator is ".", else "."), then read with the
// format settings. Throws rtl::EConvertError for a text that is no number, the empty text too.
double strFToFloat(const QString &texto);
// As strFToFloat, but the empty text gives 0.
double strToReal(const QString &texto);

bool isPair(int numero);
int boolToInt(bool valor);
bool intToBool(int numero);
// "True" or "False".
QString boolToStr(bool valor);
// True only for exactly "True".
bool strToBool(const QString &texto);

// The base multiplied by itself to the exponent; an exponent below 1 gives the base itself.
double expo(double base, int expoente);
// round(valor x expo(10, casas)) / expo(10, casas), halves to even, in extended precision (so places below 1
// act as 1). Throws rtl::EInvalidCast when the scaled value has no 64-bit whole number.
double decimais(double valor, int casas);
// p x round(valor / p + p x 0.0001) with p = 10 to the power potencia (-2 rounds to hundredths), halves to
// even, in extended precision. Throws rtl::EInvalidCast as decimais does.
double roundToVesk(double valor, int potencia);

// The absolute value. Throws rtl::EInvalidCast for -2147483648, whose absolute value is no Integer.
int modulo(int numero);

// The value in fixed notation with `casas` places (0 for a negative count) and "." as decimal point, blanks
// removed, then "0" put in front up to the width; a longer text is not cut; a minus stays after the zeros
// (-12.5 in 8 with 2 places gives "00-12.50").
QString strZero(double valor, int largura, int casas);

// The amount in words in Portuguese capitals, between the prefix and the suffix, justified by formata on
// `linhas` lines of `largura` characters filled up with the fill character. Currency 1 "CRUZEIRO(S)",
// 2 "DOLAR(ES)", 3 and 0 "REAL"/"REAIS". Throws rtl::EConvertError for a negative amount, NaN, an infinity
// and an amount that reaches 1,000,000,000.00 when rounded to cents; std::invalid_argument for another
// currency. Keeps no state between calls.
QString valorExtenso(double valor, const QString &prefixo, const QString &sufixo, int linhas, int largura,
                     QChar preenchimento, int moeda);

}  // namespace qxs::utility
