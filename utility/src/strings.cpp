#include "utility/strings.h"

#include <QStringMatcher>

#include "rtl/convert.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"

namespace qxs::utility {

namespace {

const QString kAlfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The characters of the two-digit code and their codes, pair by pair.
const QString kAlfabetoEbcdic = QStringLiteral(" .*-/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
const QString kCodigosEbcdic =
    QStringLiteral("0001020304111213141516171819202122232425262728293031323334353650515253545556575859");

QString semCaracteres(const QString &texto, const QString &removidos) {
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto)
        if (!removidos.contains(c)) resultado += c;
    return resultado;
}

// The occurrences of a separator in a text, one after another, each search starting where the caller's
// reading stands, so that a text is read once however many separators it holds. An empty separator is never
// found; one character is looked for by Qt's vectorised character search.
class Separadores {
public:
    Separadores(const QString &texto, const QString &separador)
        : texto_(texto), separador_(separador), busca_(separador) {}

    // Index (0-based) of the first occurrence at or after from; -1 when there is none.
    qsizetype proximo(qsizetype from) const {
        if (separador_.isEmpty()) return -1;
        if (separador_.size() == 1) return texto_.indexOf(separador_.at(0), from);
        return busca_.indexIn(texto_, from);
    }

private:
    QStringView texto_;
    const QString &separador_;
    QStringMatcher busca_;
};

}  // namespace

QString separaCamposSelecionados(int campo, const QString &texto, const QString &separador) {
    const Separadores separadores(texto, separador);
    qsizetype inicio = 0;  // the remaining text starts here
    QStringView atual;
    for (int contagem = 0; contagem != campo; ++contagem) {
        const qsizetype p = separadores.proximo(inicio);
        if (p < 0) {
            atual = QStringView(texto).mid(inicio);
            break;
        }
        atual = QStringView(texto).mid(inicio, p - inicio);
        inicio = p + separador.size();
    }
    return atual.toString();
}

QStringList stringToStringList(const QString &texto, const QString &, const QString &separador) {
    const Separadores separadores(texto, separador);
    QStringList itens;
    // One item per separator at most, and one more: the list is allocated once where that count is cheap.
    if (separador.size() == 1) itens.reserve(texto.count(separador.at(0)) + 1);
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        const qsizetype p = separadores.proximo(inicio);
        if (p < 0) {
            itens << texto.mid(inicio);
            break;
        }
        itens << texto.mid(inicio, p - inicio);
        inicio = p + 1;  // only the separator's first character is skipped
    }
    return itens;
}

int contaQuantosSlecionados(const QString &texto, const QString &separador) {
    if (separador.size() != 1) return 1;
    return 1 + rtl::countChar(texto, separador.at(0));
}

QString buscaCodigo(const QString &texto) {
    const int fecha = rtl::posEx(QStringLiteral("]"), texto, 2);
    return fecha == 0 ? rtl::from(texto, 2) : rtl::copy(texto, 2, fecha - 2);
}

void substituiStr(const QString &antigo, const QString &novo, QString &texto) {
    if (rtl::pos(antigo, texto) == 0) return;
    texto = rtl::stringReplace(texto, antigo, novo, rtl::ReplaceAll);
}

QString filtroVirgula(const QString &texto) {
    QString resultado = rtl::trim(texto);
    if (resultado.startsWith(QLatin1Char(','))) resultado.remove(0, 1);
    if (resultado.endsWith(QLatin1Char(','))) resultado.chop(1);
    return rtl::trim(resultado);
}

QString limpaInscEst(const QString &texto) {
    return semCaracteres(texto, QStringLiteral("./\\-,:"));
}

QString trocaSeparador(const QString &texto) {
    return semCaracteres(texto, QString(rtl::formatSettings().decimalSeparator));
}

QString removeCaracterEspecial(const QString &texto) {
    static const QString permitidos = QStringLiteral(" 0123456789") + kAlfabeto;
    QString resultado = texto;
    for (QChar &c : resultado)
        if (!permitidos.contains(rtl::upperAscii(QString(c)).at(0))) c = QLatin1Char(' ');
    return resultado;
}

QString testaVazio(const QString &texto) {
    return rtl::trim(texto).isEmpty() ? QStringLiteral("-1") : texto;
}

QString acertaCampoSel(const QString &texto) {
    // The change walks from the right while the reading walks from the left, so a comma in the first half
    // is read before it could be changed.
    const int comprimento = int(texto.size());
    QString trabalho = texto;
    QString resultado;
    bool virgulaTrocada = false;
    for (int k = comprimento; k >= 1; --k) {
        if (!virgulaTrocada && trabalho.at(k - 1) == QLatin1Char(',')) {
            trabalho[k - 1] = QLatin1Char(' ');
            virgulaTrocada = true;
        }
        const QChar lido = trabalho.at(comprimento - k);
        if (lido == QLatin1Char(' ')) continue;
        resultado += lido;
        if (lido == QLatin1Char(',')) resultado += QLatin1Char(' ');
    }
    return resultado;
}

QString asciiEbcdic(const QString &texto) {
    QString resultado;
    for (const QChar c : rtl::upperAscii(texto)) {
        const qsizetype i = kAlfabetoEbcdic.indexOf(c);
        if (i >= 0) resultado += kCodigosEbcdic.mid(2 * i, 2);
    }
    return resultado;
}

QString inverteItem(const QString &texto, const QString &ordem) {
    QString resultado;
    for (int i = 1; i + 1 <= ordem.size(); i += 2)
        resultado += rtl::copy(texto, rtl::strToInt(rtl::copy(ordem, i, 2)), 1);
    return resultado;
}

QString intToLetra(int numero) {
    return numero >= 1 && numero <= 26 ? QString(kAlfabeto.at(numero - 1)) : QString();
}

int letraToInt(const QString &letra) {
    return rtl::pos(letra, kAlfabeto);
}

}  // namespace qxs::utility
