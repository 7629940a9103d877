/*
 * Converts between numbers, booleans and text, and rounds numbers to powers of ten. The shared rtl
 * format settings decide the decimal separator when strFToFloat reads a text, while strZero writes
 * with a point whatever they hold.
 */
#include "utility/numbers.h"

#include <cmath>
#include <limits>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"
#include "rtl/rounding.h"
#include "utility/validation.h"

namespace qxs::utility {

namespace {

// Expo in extended precision, which decimais and roundToVesk compute in.
long double potencia(long double base, int expoente) {
    return expoente < 1 ? base : std::pow(base, expoente);
}

}  // namespace

double strFToFloat(const QString &texto) {
    const rtl::FormatSettings &configuracao = rtl::formatSettings();
    // The mark that is not the decimal separator: a decimal comma selects the point, which
    // retiraStrings gets before the conversion.
    const QString marca =
        configuracao.decimalSeparator == QLatin1Char('.') ? QStringLiteral(",") : QStringLiteral(".");
    return rtl::strToFloat(retiraStrings(marca, texto), configuracao);
}

double strToReal(const QString &texto) {
    return texto.isEmpty() ? 0 : strFToFloat(texto);
}

bool isPair(int numero) {
    return numero % 2 == 0;
}

int boolToInt(bool valor) {
    return valor ? 1 : 0;
}

bool intToBool(int numero) {
    return numero != 0;
}

QString boolToStr(bool valor) {
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

bool strToBool(const QString &texto) {
    return texto == QLatin1String("True");
}

double expo(double base, int expoente) {
    return double(potencia(base, expoente));
}

double decimais(double valor, int casas) {
    const long double fator = potencia(10, casas);
    return double(rtl::round(valor * fator) / fator);
}

double roundToVesk(double valor, int potenciaDeDez) {
    // std::pow is called directly, so negative exponents take effect: -2 gives p = 0.01, and 1.237
    // becomes about 123.7, then 124, then 1.24.
    const long double p = std::pow(10.0L, potenciaDeDez);
    return double(p * rtl::round(valor / p + p * 0.0001L));
}

int modulo(int numero) {
    // The lowest int has no positive counterpart, so std::abs on it would be undefined.
    if (numero == std::numeric_limits<int>::min())
        throw rtl::EInvalidCast(
            QStringLiteral("Modulo: o valor absoluto de %1 não é um Integer").arg(numero));
    return std::abs(numero);
}

QString strZero(double valor, int largura, int casas) {
    rtl::FormatSettings ponto = rtl::formatSettings();
    ponto.decimalSeparator = QLatin1Char('.');
    QString texto = rtl::floatToStrF(valor, rtl::FloatFormat::Fixed, 18, casas < 0 ? 0 : casas, ponto);
    texto.remove(QLatin1Char(' '));
    // The width counts the point and the decimals: 3.5 with width 6 and two decimals goes from
    // "3.50" to "003.50". A longer text is kept whole.
    if (texto.size() < largura) texto.prepend(QString(largura - texto.size(), QLatin1Char('0')));
    return texto;
}

}  // namespace qxs::utility
