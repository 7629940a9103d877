// The amount in words (valorExtenso): Portuguese capitals without accents, justified by formata.
#include <cmath>
#include <stdexcept>
#include <string>

#include "rtl/errors.h"
#include "utility/alignment.h"
#include "utility/numbers.h"

namespace qxs::utility {

namespace {

// Indexed by the digit; each word with its trailing blank.
const char *const kUnidades[] = {"",       "UM ",   "DOIS ", "TRES ", "QUATRO ",
                                 "CINCO ", "SEIS ", "SETE ", "OITO ", "NOVE "};
// Read with the units digit when the tens digit is 1, so 14 takes entry 4, "QUATORZE ".
const char *const kDezenasDez[] = {"DEZ ",    "ONZE ",      "DOZE ",      "TREZE ",   "QUATORZE ",
                                   "QUINZE ", "DEZESSEIS ", "DEZESSETE ", "DEZOITO ", "DEZENOVE "};
// Indexed by the tens digit. Entries 0 and 1 are empty and only keep the index aligned, since
// soletra reads this table from 2 up.
const char *const kDezenas[] = {"",           "",          "VINTE ",   "TRINTA ",  "QUARENTA ",
                                "CINQUENTA ", "SESSENTA ", "SETENTA ", "OITENTA ", "NOVENTA "};
// Indexed by the hundreds digit. "CENTO " serves 101 to 199; an exact 100 gets "CEM " in soletra
// instead.
const char *const kCentenas[] = {"",
                                 "CENTO ",
                                 "DUZENTOS ",
                                 "TREZENTOS ",
                                 "QUATROCENTOS ",
                                 "QUINHENTOS ",
                                 "SEISCENTOS ",
                                 "SETECENTOS ",
                                 "OITOCENTOS ",
                                 "NOVECENTOS "};

struct Moeda {
    const char *singular;
    const char *plural;
};
// Currencies 1 to 3; 0 stands for 3.
const Moeda kMoedas[] = {{"CRUZEIRO ", "CRUZEIROS "}, {"DOLAR ", "DOLARES "}, {"REAL ", "REAIS "}};

// Tells soletra which closing word a group takes and whether an " E " must join it to the words
// before.
enum class Classe { Milhoes = 1, Milhares, Unidades, Centavos };

// The words of one amount: everything a call builds, local to it.
struct Extenso {
    QString palavras;
    // Refers to an entry of the static kMoedas table, so it outlives the call.
    const Moeda &moeda;
    // Nine digits at most, so 999999999 is the largest value and fits an int.
    int valorInteiro;  // the millions, thousands and units groups read as one number

    // Appends the words of one group of three digits ("000" appends nothing).
    void soletra(const QString &grupo, Classe classe) {
        // Leaving here skips the closing word too: an empty thousands group writes no "MIL " and
        // an empty units group no currency, which valorExtenso then adds itself.
        if (grupo == QLatin1String("000")) return;
        const int h = grupo.at(0).digitValue();
        const int d = grupo.at(1).digitValue();
        const int u = grupo.at(2).digitValue();
        const int du = 10 * d + u;
        // Cents alone open the amount, so 0.50 reads "CINQUENTA CENTAVOS" with no "E" in front.
        if (classe == Classe::Centavos && valorInteiro != 0) palavras += QLatin1String(" E ");
        if (h != 0) palavras += QLatin1String(du == 0 && h == 1 ? "CEM " : kCentenas[h]);
        // From 10 to 19 one word covers both digits, which is why the units step below is skipped
        // when d is 1.
        if (d == 1) {
            if (h != 0) palavras += QLatin1String("E ");
            palavras += QLatin1String(kDezenasDez[u]);
        }
        if (d >= 2) {
            if (h != 0) palavras += QLatin1String("E ");
            palavras += QLatin1String(kDezenas[d]);
        }
        // The "E" is needed only after a hundreds or tens word: 21 gives "VINTE E UM ", 1 gives
        // just "UM ".
        if (u != 0 && d != 1) {
            if (h != 0 || d != 0) palavras += QLatin1String("E ");
            palavras += QLatin1String(kUnidades[u]);
        }
        const int valorGrupo = 100 * h + du;
        switch (classe) {
            case Classe::Milhoes:
                palavras += QLatin1String(valorGrupo == 1 ? "MILHAO " : "MILHOES ");
                break;
            case Classe::Milhares:
                palavras += QLatin1String("MIL ");
                break;
            case Classe::Unidades:
                // The whole integer part decides, not this group: in 1001 the units group is 1,
                // yet the currency must be plural.
                palavras += QLatin1String(valorInteiro == 1 ? moeda.singular : moeda.plural);
                break;
            case Classe::Centavos:
                // No trailing blank here, because valorExtenso puts one before the suffix.
                palavras += QLatin1String(valorGrupo == 1 ? "CENTAVO" : "CENTAVOS");
                break;
        }
    }
};

const Moeda &moedaDe(int numero) {
    // Done before the range check, so 0 is accepted and ends at the last entry, "REAL ".
    if (numero == 0) numero = 3;
    if (numero < 1 || numero > 3)
        throw std::invalid_argument("ValorExtenso: moeda " + std::to_string(numero) + " fora de 0 a 3");
    return kMoedas[numero - 1];
}

// The amount as ten digits, ".", two decimals.
QString textoDoValor(double valor) {
    // NaN needs its own test, since it compares false with everything and would pass valor < 0.
    if (std::isnan(valor) || valor < 0 || std::isinf(valor))
        throw rtl::EConvertError(
            QStringLiteral("ValorExtenso: %1 não é um valor de 0 a 999.999.999,99").arg(valor));
    // The upper limit is tested on the text: the tenth integer digit must be 0, which leaves nine
    // digits for the three groups. Testing the digits that will be spelled also catches a value
    // that reaches the tenth digit only by rounding.
    const QString texto = strZero(valor, 13, 2);
    if (texto.size() != 13 || texto.at(0) != QLatin1Char('0'))
        throw rtl::EConvertError(
            QStringLiteral("ValorExtenso: %1 passa de 999.999.999,99").arg(valor, 0, 'f', 3));
    return texto;
}

}  // namespace

// Cuts the amount into groups of three digits and spells them from left to right. For 1234.56 the
// text is "0000001234.56", the groups are 000, 001, 234 and 056, and the words are UM MIL DUZENTOS
// E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS. An amount of zero spells nothing between
// prefix and suffix.
QString valorExtenso(double valor, const QString &prefixo, const QString &sufixo, int linhas, int largura,
                     QChar preenchimento, int moeda) {
    const Moeda &nomes = moedaDe(moeda);
    const QString texto = textoDoValor(valor);
    const QString milhoes = texto.mid(1, 3);
    const QString milhares = texto.mid(4, 3);
    const QString unidades = texto.mid(7, 3);
    // The leading 0 makes the two decimals a group of three digits, the only shape soletra reads.
    const QString centavos = QLatin1Char('0') + texto.mid(11, 2);

    Extenso extenso{QString(), nomes, (milhoes + milhares + unidades).toInt()};
    extenso.soletra(milhoes, Classe::Milhoes);
    // The blank is written even when the prefix is empty.
    extenso.palavras = prefixo + QLatin1Char(' ') + extenso.palavras;
    extenso.soletra(milhares, Classe::Milhares);
    // Without cents the last "E" falls between thousands and units, as in UM MIL E DUZENTOS REAIS;
    // with cents it is left to them.
    if (milhares != QLatin1String("000") && unidades != QLatin1String("000") &&
        centavos == QLatin1String("000"))
        extenso.palavras += QLatin1String("E ");
    extenso.soletra(unidades, Classe::Unidades);
    // soletra wrote no currency for the empty units group. The amount is at least 1000 here, so
    // the plural is right.
    if (unidades == QLatin1String("000") && milhoes + milhares != QLatin1String("000000"))
        extenso.palavras += QLatin1String(nomes.plural);
    extenso.soletra(centavos, Classe::Centavos);
    extenso.palavras += QLatin1Char(' ') + sufixo;
    // Words beyond linhas times largura characters are dropped, and a shorter text is filled up
    // with preenchimento.
    return formata(extenso.palavras, linhas, largura, preenchimento);
}

}  // namespace qxs::utility
