/*
 * Converts statement parameters from their CBOR form to the values that the database layer binds.
 * parametrosDaLista turns a received list into typed ProviderParam entries, and parametrosDoBanco
 * passes each of them through valorDoBanco to fill a db::Params. Decimal and date texts that do
 * not parse, and list entries of the wrong shape, end in std::invalid_argument, so such a
 * parameter stops the conversion before a result is returned.
 */
#include "provider_params.h"

#include <QCborArray>
#include <QCborMap>
#include <stdexcept>

#include "rpc/values.h"

namespace qxs::server {

namespace {

[[noreturn]] void invalido(const QString &motivo) {
    throw std::invalid_argument(motivo.toStdString());
}

}  // namespace

db::Value valorDoBanco(rpc::ParamType tipo, const QCborValue &valor) {
    using rpc::ParamType;
    // Null is handled before the type switch, so a null of any type, even one the switch refuses,
    // becomes a default db::Value.
    if (valor.isNull() || valor.isUndefined()) return db::Value();
    switch (tipo) {
        case ParamType::Text:
            return db::Value(valor.toString());
        case ParamType::Boolean:
            return db::Value(valor.toBool() ? 1 : 0);
        case ParamType::Int32:
        case ParamType::Int64:
            return db::Value(qint64(valor.toInteger()));
        case ParamType::Double:
            return db::Value(valor.toDouble());
        case ParamType::Decimal: {
            const auto d = db::Decimal::fromString(valor.toString());
            if (!d) invalido("decimal inválido: " + valor.toString());
            return db::Value(*d);
        }
        case ParamType::Date: {
            const auto d = rpc::dateFromText(valor.toString());
            if (!d) invalido("data inválida: " + valor.toString());
            // The text is parsed to a date-time and only its date part is bound; the Time case
            // below keeps only the time part.
            return db::Value(db::Timestamp::fromDateTime(*d).date);
        }
        case ParamType::Time: {
            const auto t = rpc::timeFromText(valor.toString());
            if (!t) invalido("hora inválida: " + valor.toString());
            return db::Value(db::Timestamp::fromDateTime(*t).time);
        }
        case ParamType::DateTime: {
            const auto t = rpc::dateTimeFromText(valor.toString());
            if (!t) invalido("data e hora inválidas: " + valor.toString());
            return db::Value(db::Timestamp::fromDateTime(*t));
        }
        case ParamType::Blob:
        case ParamType::Stream:
            return db::Value(valor.toByteArray());
        default:
            invalido("tipo de parâmetro não aceito: " + rpc::typeName(tipo));
    }
}

db::Params parametrosDoBanco(const QList<rpc::ProviderParam> &parametros) {
    db::Params p;
    for (const rpc::ProviderParam &parametro : parametros)
        p.set(parametro.name, valorDoBanco(parametro.type, parametro.value));
    return p;
}

QList<rpc::ProviderParam> parametrosDaLista(const QCborValue &lista) {
    QList<rpc::ProviderParam> parametros;
    if (lista.isUndefined() || lista.isNull()) return parametros;
    if (!lista.isArray()) invalido(QStringLiteral("lista de parâmetros inválida"));
    for (const QCborValue &item : lista.toArray()) {
        const QCborMap mapa = item.toMap();
        const auto tipo = rpc::typeFromName(mapa.value(QStringLiteral("t")).toString());
        // toMap gives an empty map for an item that is not a map, so the lookups above do no harm
        // and this test refuses both that and an unknown type name.
        if (!item.isMap() || !tipo) invalido(QStringLiteral("parâmetro inválido"));
        parametros.append(
            {mapa.value(QStringLiteral("n")).toString(), *tipo, mapa.value(QStringLiteral("v"))});
    }
    return parametros;
}

}  // namespace qxs::server
