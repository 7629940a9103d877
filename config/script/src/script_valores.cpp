/*
 * Turns database values into script text and back. EscreveValor picks the form by column type,
 * refuses text that holds a reserved mark or a character outside code page 1252, and hides
 * apostrophes behind kMarcaAspas. On the way back RestauraValor takes the next value off a list
 * and restores its apostrophes, then ConverteValor reads it as the type of its column. Both
 * directions must keep the same marks and the same number and date forms.
 */
#include "config_script/script_valores.h"

#include <cmath>

#include "dataset/packet.h"
#include "rtl/codepage.h"
#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"

namespace qxs::config {

namespace {

using dataset::FieldType;

// The runtime's settings with "." as decimal separator, for the decimal values of the script.
const rtl::FormatSettings &comPonto() {
    // Built once, on first use: a later change to the runtime's settings does not reach this copy.
    static const rtl::FormatSettings formato = [] {
        rtl::FormatSettings f = rtl::formatSettings();
        f.decimalSeparator = u'.';
        f.thousandSeparator = u',';
        return f;
    }();
    return formato;
}

long double comoNumero(const db::Value &valor) {
    if (valor.type() != db::Value::Type::Decimal) return valor.toDouble();
    const db::Decimal d = valor.toDecimal();
    // A decimal is an integer plus a count of decimal places: units 1250 with scale 2 gives 12.5.
    return static_cast<long double>(d.units) / std::pow(10.0L, d.scale);
}

QString escreveDecimal(const db::Value &valor) {
    const rtl::FormatSettings &formato = rtl::formatSettings();
    QString texto = rtl::formatFloat(kMascaraDecimal, comoNumero(valor), formato);
    const qsizetype separador = texto.indexOf(formato.decimalSeparator);
    // The mask is filled with the runtime's own separator, so a comma from the locale is swapped
    // here for the point that comPonto expects on reading.
    if (separador >= 0) texto[separador] = u'.';
    return texto;
}

QString escreveDataHora(const db::Value &valor, FieldType tipo) {
    rtl::DateTime momento = 0;
    // The type of the value decides how the moment is obtained and the type of the column how it
    // is written, so the two may differ.
    switch (valor.type()) {
        case db::Value::Type::Date:
            momento = db::Timestamp{valor.toDate(), {}}.toDateTime();
            break;
        case db::Value::Type::Time:
            // A time becomes a fraction of a day: half of ticksPerDay gives 0.5.
            momento = double(valor.toTime().ticks) / double(db::TimeOfDay::ticksPerDay);
            break;
        default:
            momento = valor.toTimestamp().toDateTime();
            break;
    }
    if (tipo == FieldType::Date) return rtl::dateToStr(momento);
    if (tipo == FieldType::Time) return rtl::timeToStr(momento);
    return rtl::dateTimeToStr(momento);
}

QString texto(const db::Value &valor, FieldType tipo) {
    // Any integer other than zero counts as True. leBooleano reads both words in any letter case,
    // and also 1 and 0.
    if (tipo == FieldType::Boolean) return valor.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return valor.toString();
}

db::Value leDataHora(const QString &texto, const dataset::FieldDef &campo) {
    rtl::DateTime momento = 0;
    // A null result means unreadable text, here and in the other readers below; ConverteValor
    // turns it into an error.
    if (!rtl::tryStrToDateTime(texto, momento)) return {};
    const db::Timestamp t = db::Timestamp::fromDateTime(momento);
    if (campo.type == FieldType::Date) return t.date;
    if (campo.type == FieldType::Time) return t.time;
    return t;
}

db::Value leNumero(const QString &texto, const dataset::FieldDef &campo) {
    if (campo.type == FieldType::Decimal) {
        // Tried first because it keeps the digits exact; only text that this parser rejects goes
        // through a double.
        if (const std::optional<db::Decimal> exato = db::Decimal::fromString(texto.trimmed())) return *exato;
    }
    double numero = 0;
    if (!rtl::tryStrToFloat(texto, numero, comPonto())) return {};
    return numero;
}

db::Value leInteiro(const QString &texto) {
    qint64 numero = 0;
    if (!rtl::tryStrToInt64(texto, numero)) return {};
    return numero;
}

db::Value leBooleano(const QString &texto) {
    if (texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || texto == u"1") return 1;
    if (texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || texto == u"0") return 0;
    return {};
}

}  // namespace

bool TipoEntreAspas(FieldType tipo) {
    return tipo == FieldType::String || tipo == FieldType::FixedString || tipo == FieldType::Memo;
}

// Gives the first mark found in the order of this list, or an empty string when the text holds
// none.
QString MarcaReservada(const QString &texto) {
    for (const QString &marca : {kMarcaAspas, kFimInstrucao, kCabecalhoExclui, kCabecalhoExpressa, kItemGatilho})
        if (texto.contains(marca)) return marca;
    return {};
}

bool CabeNoCodigo1252(const QString &texto) {
    // A character that the code page lacks does not survive the way there and back, so the two
    // texts differ.
    return rtl::fromCodePage(rtl::toCodePage(texto, rtl::kCodePageWindowsLatin1), rtl::kCodePageWindowsLatin1) ==
           texto;
}

// onde describes the place of the value and is called only when an error is raised, so ordinary
// values do not pay for building it.
QString EscreveValor(const db::Value &valor, FieldType tipo, const std::function<QString()> &onde) {
    // A blob column is written as null even when it holds data.
    if (valor.isNull() || tipo == FieldType::Blob) return kValorNulo;
    switch (tipo) {
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return escreveDataHora(valor, tipo);
        case FieldType::Float:
        case FieldType::Decimal:
            return escreveDecimal(valor);
        default:
            break;
    }
    QString valorTexto = texto(valor, tipo);
    const QString marca = MarcaReservada(valorTexto);
    if (!marca.isEmpty())
        throw ErroScript(QStringLiteral("O valor contém a marca reservada \"%1\" (%2)").arg(marca, onde()));
    if (!CabeNoCodigo1252(valorTexto))
        throw ErroScript(
            QStringLiteral("O valor contém um caractere que a página de código 1252 não tem (%1)")
                .arg(onde()));
    // Has to follow the check for reserved marks, because the mark put in here is one of them.
    // Afterwards the text holds no apostrophe, so RestauraValor can take the next one as the
    // closing quote.
    valorTexto.replace(u'\'', kMarcaAspas);
    if (TipoEntreAspas(tipo)) return u'\'' + valorTexto + u'\'';
    return valorTexto;
}

// Takes the first value off resto and leaves the remainder there. From 'a,b',2 it returns a,b as
// quoted text and leaves 2, since a comma between quotes does not separate.
ValorLido RestauraValor(QString &resto) {
    ValorLido lido;
    if (resto.startsWith(u'\'')) {
        const qsizetype fecha = resto.indexOf(u'\'', 1);
        if (fecha < 0) throw ErroScript(QStringLiteral("Valor entre aspas sem a aspa de fechamento"));
        // Keeps quoted text that reads null apart from a bare null.
        lido.entreAspas = true;
        lido.texto = resto.mid(1, fecha - 1);
        resto = resto.mid(fecha + 1).trimmed();
        if (resto.startsWith(u',')) resto = resto.mid(1).trimmed();
    } else {
        const qsizetype virgula = resto.indexOf(u',');
        if (virgula < 0) {
            lido.texto = resto;
            resto.clear();
        } else {
            // An unquoted value runs up to the next comma and is not trimmed here.
            lido.texto = resto.left(virgula);
            resto = resto.mid(virgula + 1);
        }
    }
    // Done after the cut: an apostrophe restored earlier would be taken for a closing quote.
    lido.texto.replace(kMarcaAspas, QStringLiteral("'"));
    return lido;
}

db::Value ConverteValor(const ValorLido &lido, const dataset::FieldDef &campo) {
    if (lido.nulo()) return {};
    db::Value valor;
    switch (campo.type) {
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return lido.texto;
        case FieldType::Blob:
            return lido.texto.toUtf8();
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            valor = leInteiro(lido.texto);
            break;
        case FieldType::Float:
        case FieldType::Decimal:
            valor = leNumero(lido.texto, campo);
            break;
        case FieldType::Boolean:
            valor = leBooleano(lido.texto);
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            valor = leDataHora(lido.texto, campo);
            break;
    }
    // A real null has already left at the top, so null at this point can only mean text that its
    // reader rejected.
    if (valor.isNull())
        throw ErroScript(
            QStringLiteral("Valor inválido para a coluna %1").arg(campo.name));
    // A value can be readable and still not fit the column; both cases give the same message,
    // which names the column.
    try {
        return dataset::coerceToField(valor, campo);
    } catch (const std::exception &) {
        throw ErroScript(
            QStringLiteral("Valor inválido para a coluna %1").arg(campo.name));
    }
}

}  // namespace qxs::config
