/*
 * Computes check digits from a text of decimal digits. Two functions weight a fixed number of
 * leading characters and take the remainder by 11; the other two walk the whole text from its
 * right end with cycling weights, so its length is free. All four read characters through digito,
 * which raises EConvertError on anything but 0 to 9.
 */
#include "utility/check_digits.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtl/errors.h"

namespace qxs::utility {

namespace {

int digito(const QString &texto, qsizetype indice) {
    const QChar c = texto.at(indice);
    if (c < u'0' || c > u'9')
        throw rtl::EConvertError(QStringLiteral("'%1' não é um dígito em '%2'").arg(c).arg(texto));
    return c.unicode() - u'0';
}

// The weighted sum of the first characters of the text, one weight per character.
template <std::size_t N>
int somaPonderada(const QString &texto, const std::array<int, N> &pesos) {
    if (texto.size() < qsizetype(N))
        throw rtl::EConvertError(
            QStringLiteral("'%1' tem menos de %2 dígitos").arg(texto).arg(static_cast<int>(N)));
    int soma = 0;
    for (std::size_t i = 0; i < N; ++i) soma += digito(texto, qsizetype(i)) * pesos[i];
    return soma;
}

QString umDigito(int d) {
    return QString(QChar(u'0' + d));
}

}  // namespace

QString calculaBrasil(const QString &texto) {
    const int resto = somaPonderada(texto, std::array{7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9}) % 11;
    return resto == 10 ? QStringLiteral("X") : umDigito(resto);
}

QString calculaBradesco(const QString &texto) {
    const int resto = somaPonderada(texto, std::array{3, 2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
    if (resto == 0) return QStringLiteral("0");
    if (resto == 1) return QStringLiteral("P");
    // Remainders 2 to 10 give 9 down to 1; 0 and 1 are handled first because 11 and 10 do not fit
    // in one digit.
    return umDigito(11 - resto);
}

QString modulo10(const QString &texto) {
    std::int64_t soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        const int produto = digito(texto, i) * peso;
        // Subtracting 9 adds up the two digits of a product: 16 counts as 7. For "123" the sum is
        // 6 + 2 + 2 = 10, so the result is 0.
        soma += produto > 9 ? produto - 9 : produto;
        peso = 3 - peso;
    }
    return umDigito(soma % 10 == 0 ? 0 : int(10 - soma % 10));
}

QString digitoCodigoBarras(const QString &texto) {
    std::int64_t soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += digito(texto, i) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Lies in 1..11; 10 and 11 become 1, so an empty text, whose sum is 0, also gives 1.
    const int d = int(11 - soma % 11);
    return umDigito(d == 0 || d >= 10 ? 1 : d);
}

}  // namespace qxs::utility
