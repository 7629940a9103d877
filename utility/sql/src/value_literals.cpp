/*
 * Turns values into pieces of SQL text for statements that are put together by concatenation. The
 * addSQL functions end their piece with a comma, ready for a value list, while the troca functions
 * give the bare value; in both, an empty text or the caller's null marker becomes NULL. Text goes
 * through literalTexto, which quotes it, and numbers held as text go through literalNumerico,
 * which passes on unquoted only what ehNumero accepts. Both throw rtl::EConvertError rather than
 * write a value they reject.
 */
#include "sqltext/value_literals.h"

#include <QStringView>
#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"
#include "sqltext/date_literals.h"

namespace qxs::sqltext {

namespace {

bool ehDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Accepts NULL in either case, or an optional sign, digits with at most one point and an optional
// exponent, with blanks around it. " -1.5E+3 " passes; "." has no digit, "1E" has no exponent
// digits and "1,5" stops at the comma before the end, so these fail.
bool ehNumero(const QString &valor) {
    qsizetype i = 0;
    qsizetype fim = valor.size();
    while (i < fim && valor.at(i) == u' ') ++i;
    while (fim > i && valor.at(fim - 1) == u' ') --fim;
    if (QStringView(valor).sliced(i, fim - i).compare(u"NULL", Qt::CaseInsensitive) == 0) return true;
    if (i < fim && (valor.at(i) == u'+' || valor.at(i) == u'-')) ++i;
    qsizetype digitos = 0;
    bool ponto = false;
    for (; i < fim; ++i) {
        const QChar c = valor.at(i);
        if (ehDigito(c)) {
            ++digitos;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            break;
        }
    }
    if (digitos == 0) return false;
    if (i < fim && (valor.at(i) == u'E' || valor.at(i) == u'e')) {
        ++i;
        if (i < fim && (valor.at(i) == u'+' || valor.at(i) == u'-')) ++i;
        const qsizetype inicioExpoente = i;
        while (i < fim && ehDigito(valor.at(i))) ++i;
        if (i == inicioExpoente) return false;
    }
    return i == fim;
}

void semNulo(const QString &valor) {
    if (valor.contains(QChar(u'\0')))
        throw rtl::EConvertError(QStringLiteral("Valor com o caractere nulo não pode ir para o SQL"));
}

// Thousand separators go first: with "." for thousands and "," for decimals, "1.234,56" becomes
// "1234,56" and then "1234.56". In the other order the new point would be removed as well.
QString numeroDeTexto(const QString &valor) {
    const rtl::FormatSettings &formato = rtl::formatSettings();
    QString numero = valor;
    numero.remove(formato.thousandSeparator);
    const qsizetype separador = numero.indexOf(formato.decimalSeparator);
    if (separador >= 0) numero[separador] = u'.';
    return literalNumerico(numero);
}

bool ehFirebird(const QString &banco) {
    const QString k = rtl::upperAscii(banco);
    return k == u"INTERBASE" || k == u"IB" || k == u"FIREBIRD" || k == u"F";
}

}  // namespace

QString literalNumerico(const QString &valor) {
    if (!ehNumero(valor)) {
        // A null character gets its own message instead of being put into the one below.
        semNulo(valor);
        throw rtl::EConvertError(QStringLiteral("'%1' não é um número para o SQL").arg(valor));
    }
    return valor;
}

QString literalTexto(const QString &valor) {
    semNulo(valor);
    return rtl::quotedStr(valor);
}

QString addSQL(const QString &valor, const QString &tipo, const QString &banco) {
    if (valor.isEmpty()) return QStringLiteral("NULL,");
    semNulo(valor);
    // Only the first character of tipo counts, and only as a capital; another type gives an empty
    // text without even the comma.
    switch (tipo.isEmpty() ? u'\0' : tipo.at(0).unicode()) {
        case u'A':
            return literalTexto(valor) + u',';
        case u'D':
            return dataPSql(rtl::strToDate(valor), banco) + u',';
        case u'F':
            return numeroDeTexto(valor) + u',';
        case u'N':
            return literalNumerico(valor) + u',';
        default:
            return {};
    }
}

QString addSQLValStr(const QString &valor) {
    return valor.isEmpty() ? QStringLiteral("null,") : literalTexto(valor) + u',';
}

QString addSQLValDtm(rtl::DateTime valor, const QString &banco) {
    // A value without a fraction is written as a date alone, so midnight loses its time part.
    const bool diaInteiro = std::trunc(valor) == valor;
    return (diaInteiro ? dataPSql(valor, banco) : dataHoraPSql(valor, banco)) + u',';
}

QString addSQLValDbl(double valor, double marcaNula) {
    // The marker is compared before the finite test, so an infinite marker still gives null; NaN
    // equals nothing and throws.
    if (valor == marcaNula) return QStringLiteral("null,");
    if (!std::isfinite(valor))
        throw rtl::EConvertError(QStringLiteral("%1 não é um número para o SQL").arg(valor));
    rtl::FormatSettings ponto = rtl::formatSettings();
    ponto.decimalSeparator = u'.';
    ponto.thousandSeparator = QChar();
    return rtl::floatToStr(valor, ponto) + u',';
}

QString addSQLValInt(int valor, double marcaNula) {
    if (double(valor) == marcaNula) return QStringLiteral("null,");
    return rtl::intToStr(valor) + u',';
}

QString trocaValorVeskUtils(const QString &valor) {
    return valor.isEmpty() ? QStringLiteral("null") : literalNumerico(valor);
}

QString trocaStringVeskUtils(const QString &valor) {
    return valor.isEmpty() ? QStringLiteral("null") : literalTexto(valor);
}

QString trocaDataHoraVeskUtils(rtl::DateTime valor, const QString &banco) {
    return valor == 0 ? QStringLiteral("null") : dataHoraPSql(valor, banco);
}

QString rTrimSQL(const QString &expressao, const QString &banco) {
    if (ehFirebird(banco)) return "trim( trailing ' ' from " + expressao + ')';
    return "rtrim( " + expressao + ')';
}

}  // namespace qxs::sqltext
