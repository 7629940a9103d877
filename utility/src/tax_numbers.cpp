/*
 * Checks and formats Brazilian and Argentine taxpayer numbers, finds the state of a postal code
 * and tests the shape of an e-mail address. The number checks recompute the check digits as
 * weighted sums modulo 11 and compare them with those in the text. The formatting functions only
 * lay out characters and check no digits. Empty input counts as valid in cpfValido and
 * emailValido, but not in cuitValido.
 */
#include "utility/tax_numbers.h"

#include <array>
#include <limits>

#include "rtl/errors.h"
#include "rtl/text.h"
#include "utility/alignment.h"

namespace qxs::utility {

namespace {

bool ehDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool soDigitos(const QString &texto) {
    for (const QChar c : texto)
        if (!ehDigito(c)) return false;
    return true;
}

QString zerosAEsquerda(const QString &texto, qsizetype largura) {
    return texto.size() >= largura ? texto : QString(largura - texto.size(), u'0') + texto;
}

// The CPF check digit of the first digits of the eleven: weights from quantidade + 1 down to 2.
int digitoCpf(const QString &digitos, int quantidade) {
    // For 111444777 the weights 10 to 2 give 162, remainder 8, digit 3. With that 3 appended,
    // weights 11 to 2 give 204, remainder 6, digit 5, so 11144477735 passes. Remainders 0 and 1
    // would give 11 and 10, which become 0.
    int soma = 0;
    for (int i = 0; i < quantidade; ++i) soma += (digitos.at(i).unicode() - u'0') * (quantidade + 1 - i);
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

bool cpfDeOnzeDigitos(const QString &digitos) {
    return digitoCpf(digitos, 9) == digitos.at(9).unicode() - u'0' &&
           digitoCpf(digitos, 10) == digitos.at(10).unicode() - u'0';
}

// The company-number check digit of the first characters: weights 2, 3, ..., 9, 2, ... from the right.
QChar digitoCgc(const QString &texto, int quantidade) {
    // For 112223330001 the sum is 102, remainder 3, digit 8; with the 8 appended it is 120,
    // remainder 10, digit 1. The full number is 11222333000181.
    int soma = 0;
    int peso = 2;
    for (int i = quantidade - 1; i >= 0; --i) {
        soma += (texto.at(i).unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QChar(u'0' + (resto < 2 ? 0 : 11 - resto));
}

}  // namespace

bool cgcValido(const QString &texto) {
    const QString numero = zerosAEsquerda(texto, 14);
    if (numero.size() != 14) return false;
    // Only the first twelve characters must be digits, on pain of an exception. The last two are
    // compared with computed digits, so a letter there simply gives false.
    for (int i = 0; i < 12; ++i) {
        if (!ehDigito(numero.at(i)))
            throw rtl::EConvertError(QStringLiteral("'%1' não é um número de CGC válido").arg(texto));
    }
    const QChar primeiro = digitoCgc(numero, 12);
    // Must come before the second computation, which weighs this character as a digit.
    if (primeiro != numero.at(12)) return false;
    return digitoCgc(numero, 13) == numero.at(13);
}

bool cpfValido(const QString &texto) {
    const QString limpo = rtl::trim(texto);
    if (limpo.isEmpty()) return true;
    if (soDigitos(limpo)) {
        qsizetype inicio = 0;
        while (inicio < limpo.size() && limpo.at(inicio) == u'0') ++inicio;
        // Leading zeros do not count towards the limit: "00011144477735" is cut to its eleven
        // digits and accepted.
        if (limpo.size() - inicio > 11) return false;
        return cpfDeOnzeDigitos(zerosAEsquerda(limpo.mid(inicio), 11));
    }
    // The printed form, as in 111.444.777-35. The size is tested first, which keeps the fixed
    // indexes within the text.
    const bool impresso = limpo.size() == 14 && limpo.at(3) == u'.' && limpo.at(7) == u'.' &&
                          limpo.at(11) == u'-' && soDigitos(limpo.mid(0, 3) + limpo.mid(4, 3)) &&
                          soDigitos(limpo.mid(8, 3) + limpo.mid(12, 2));
    if (!impresso) return false;
    return cpfDeOnzeDigitos(limpo.mid(0, 3) + limpo.mid(4, 3) + limpo.mid(8, 3) + limpo.mid(12, 2));
}

bool cuitValido(const QString &texto) {
    if (texto.size() != 11 || !soDigitos(texto)) return false;
    static constexpr std::array pesos{5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += (texto.at(i).unicode() - u'0') * pesos[std::size_t(i)];
    const int resto = soma % 11;
    // Remainder 1 gives 10, which no single digit equals, so such numbers are refused, whereas
    // digitoCpf turns 10 into 0. For 2012345678 the sum is 148, remainder 5, digit 6.
    const int digito = resto == 0 ? 0 : 11 - resto;
    return digito == texto.at(10).unicode() - u'0';
}

bool cuilValido(const QString &texto) {
    return cuitValido(texto);
}

QString formataCGC(const QString &texto) {
    return formataStringDir(zerosAEsquerda(texto, 14), QStringLiteral("##.###.###/####-##"));
}

QString formataCPF(const QString &texto) {
    return formataStringDir(zerosAEsquerda(texto, 11), QStringLiteral("###.###.###-##"));
}

QString formataCUIL(const QString &texto) {
    return formataStringDir(zerosAEsquerda(texto, 11), QStringLiteral("##-########-#"));
}

QString strToCgc(const QString &texto) {
    // Cuts fixed columns without padding, unlike formataCGC: 11222333000181 becomes
    // 11.222.333/0001-81.
    return rtl::copy(texto, 1, 2) + u'.' + rtl::copy(texto, 3, 3) + u'.' + rtl::copy(texto, 6, 3) + u'/' +
           rtl::copy(texto, 9, 4) + u'-' + rtl::copy(texto, 13, 2);
}

QString cepUF(double cep) {
    constexpr double semLimite = std::numeric_limits<double>::infinity();
    struct Faixa {
        const char16_t *uf;
        double acimaDe;
        double abaixoDe;
    };
    // Both bounds excluded; a state of two ranges has two lines. Later lines win.
    static constexpr Faixa faixas[] = {
        {u"SP", -semLimite, 20000000}, {u"RJ", 19999999, 29000000}, {u"ES", 28999999, 30000000},
        {u"MG", 29999999, 40000000},   {u"BA", 39999999, 49000000}, {u"SE", 48999999, 50000000},
        {u"PE", 49999999, 57000000},   {u"AL", 56999999, 58000000}, {u"PB", 57999999, 59000000},
        {u"RN", 58999999, 60000000},   {u"CE", 59999999, 64000000}, {u"PI", 63999999, 65000000},
        {u"MA", 64999999, 66000000},   {u"PA", 65999999, 68900000}, {u"AP", 68899999, 69000000},
        {u"AM", 68999999, 69300000},   {u"AM", 69399999, 69900000}, {u"RR", 69299999, 69400000},
        {u"AC", 69899999, 70000000},   {u"DF", 69999999, 72800000}, {u"DF", 72999999, 73700000},
        {u"GO", 72799999, 73000000},   {u"GO", 73699999, 76800000}, {u"TO", 76999999, 78000000},
        {u"MT", 77999999, 78900000},   {u"RO", 78899999, 79000000}, {u"MS", 78999999, 80000000},
        {u"PR", 79999999, 88000000},   {u"SC", 87999999, 90000000}, {u"RS", 89999999, semLimite},
    };
    QString uf;
    for (const Faixa &faixa : faixas) {
        // There is no early exit, so the last matching line wins. This matters for fractions:
        // 19999999.5 lies in both the SP and RJ ranges and gives RJ. A code in a gap, such as
        // 76900000, gives an empty string.
        if (cep > faixa.acimaDe && cep < faixa.abaixoDe) uf = QString::fromUtf16(faixa.uf);
    }
    return uf;
}

bool emailValido(const QString &texto) {
    if (texto.isEmpty()) return true;
    bool arroba = false;
    bool pontoDepois = false;
    bool arrobaNaTerceira = false;
    qsizetype antesDoPonto = 0;
    qsizetype depoisDoPonto = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'@') {
            arroba = true;
            arrobaNaTerceira = i + 1 >= 3;
        }
        if (!arroba) continue;
        if (c == u'.') pontoDepois = true;
        if (pontoDepois)
            ++depoisDoPonto;
        else
            ++antesDoPonto;
    }
    return arroba && pontoDepois && arrobaNaTerceira && antesDoPonto > 2 && depoisDoPonto > 2;
}

}  // namespace qxs::utility
