/*
 * Converts provider parameters to a CBOR array of maps with name, type and value, and back. The
 * type travels as its name. Decoding is all or nothing: one bad entry gives nullopt for the whole
 * list.
 */
#include <QCborMap>

#include "rpc/provider.h"

namespace qxs::rpc {

namespace {
const QString kName = QStringLiteral("n");
const QString kType = QStringLiteral("t");
const QString kValue = QStringLiteral("v");
}  // namespace

QCborArray encodeProviderParams(const QList<ProviderParam> &params) {
    QCborArray list;
    for (const ProviderParam &p : params) {
        QCborMap item;
        item.insert(kName, p.name);
        item.insert(kType, typeName(p.type));
        item.insert(kValue, p.value);
        list.append(item);
    }
    return list;
}

std::optional<QList<ProviderParam>> decodeProviderParams(const QCborValue &value) {
    if (!value.isArray()) return std::nullopt;
    QList<ProviderParam> params;
    for (const QCborValue &entry : value.toArray()) {
        const QCborMap item = entry.toMap();
        const auto type = typeFromName(item.value(kType).toString());
        const QCborValue v = item.value(kValue);
        if (!entry.isMap() || !item.value(kName).isString() || !type) return std::nullopt;
        // Null is accepted for every type. A missing value is undefined, not null, so it has to
        // pass valueMatches.
        if (!v.isNull() && !valueMatches(*type, v)) return std::nullopt;
        params.append({item.value(kName).toString(), *type, v});
    }
    return params;
}

}  // namespace qxs::rpc
