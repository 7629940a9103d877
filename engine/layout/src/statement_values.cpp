/*
 * Gives the text form of values that are written into a statement: FormaValoresDoBanco picks the
 * form from the database kind, TextoValorComando renders a typed value in it, and LiteralSql
 * quotes a text.
 */
#include "engine/layout/statement_values.h"

#include "rtl/float_format.h"
#include "rtl/text.h"

namespace qxs::engine::layout {

QString LiteralSql(const QString &value) {
    if (value.contains(QChar(0)))
        throw StatementValueError(
            QStringLiteral("Um valor com o caractere U+0000 não pode entrar num comando SQL"));
    return rtl::quotedStr(value);
}

// Case does not matter; an empty or unknown kind gets the Firebird form.
FormaValores FormaValoresDoBanco(const QString &tipoBanco) {
    const QString tipo = rtl::upperAscii(tipoBanco);
    if (tipo == u"ORACLE" || tipo == u"OR" || tipo == u"SQLSERVER") return FormaValores::Exibicao;
    return FormaValores::Firebird;
}

QString TextoValorComando(const db::Value &valor, const QString &texto, FormaValores forma) {
    if (forma == FormaValores::Exibicao) return texto;
    switch (valor.type()) {
        // Written to the second on a 24-hour clock, as in "2024-03-05 14:07:09"; fractions are
        // dropped.
        case db::Value::Type::Timestamp: {
            const db::Timestamp t = valor.toTimestamp();
            return t.date.toString(QStringLiteral("yyyy-MM-dd ")) +
                   t.time.toQTime().toString(QStringLiteral("hh:mm:ss"));
        }
        case db::Value::Type::Date:
            return valor.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case db::Value::Type::Decimal:
            return valor.toDecimal().toString();
        case db::Value::Type::Double: {
            // Changes a copy, so the shared settings keep their separator: 0.25 gives "0.25" even
            // where the display text is "0,25".
            rtl::FormatSettings ponto = rtl::formatSettings();
            ponto.decimalSeparator = u'.';
            return rtl::floatToStr(valor.toDouble(), ponto);
        }
        default:
            return texto;
    }
}

}  // namespace qxs::engine::layout
