/*
 * Converts a typed SQL parameter into the form a data provider takes. parametroDoProvedor first
 * derives the wire type from the field type, then encodes the value for that wire type, so the two
 * switches must stay in step.
 */
#include "client/conexao_qxszk.h"

#include <QDate>

#include "rpc/values.h"

namespace qxs::client {

namespace {

using dataset::FieldType;
using rpc::ParamType;

ParamType tipoNoProvedor(FieldType tipo) {
    // Small and ordinary integers travel as decimals; only LargeInt becomes Int64. With no default
    // label, compilers that check enum switches can report a field type added later.
    switch (tipo) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Decimal:
            return ParamType::Decimal;
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return ParamType::Text;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return ParamType::DateTime;
        case FieldType::Float:
            return ParamType::Double;
        case FieldType::Boolean:
            return ParamType::Boolean;
        case FieldType::LargeInt:
            return ParamType::Int64;
        case FieldType::Blob:
            break;
    }
    return ParamType::Blob;
}

// A date, a time of day (on the platform's day zero) or a date-time as a date-time number.
double comoDataHora(const db::Value &valor) {
    // A time has no date of its own: 06:00 on day zero becomes 0.25, a quarter of a day.
    if (valor.type() == db::Value::Type::Time)
        return db::Timestamp{QDate(1899, 12, 30), valor.toTime()}.toDateTime();
    return valor.toTimestamp().toDateTime();
}

QCborValue valorNoProvedor(ParamType tipo, const db::Value &valor) {
    switch (tipo) {
        case ParamType::Decimal:
            // Sent as text, which avoids rounding through a binary floating-point number.
            return valor.toDecimal().toString();
        case ParamType::Text:
            return valor.toString();
        case ParamType::DateTime:
            return rpc::dateTimeText(comoDataHora(valor));
        case ParamType::Double:
            return valor.toDouble();
        case ParamType::Boolean:
            // 0 becomes false and any other number true.
            return valor.toInt() != 0;
        case ParamType::Int64:
            return valor.toInt();
        default:
            return valor.toBytes();
    }
}

}  // namespace

rpc::ProviderParam parametroDoProvedor(const ParametroSql &parametro) {
    const ParamType tipo = tipoNoProvedor(parametro.tipo);
    // Null is tested before conversion, and the parameter still carries its type.
    return {parametro.nome, tipo,
            parametro.valor.isNull() ? QCborValue(nullptr) : valorNoProvedor(tipo, parametro.valor)};
}

}  // namespace qxs::client
