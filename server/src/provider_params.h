#pragma once

// Values between the wire and the data-access layer.

#include <QCborValue>
#include <QList>

#include "db/params.h"
#include "rpc/provider.h"

namespace qxs::server {

// A typed wire value as a database value; throws std::invalid_argument when it does not read as its type.
db::Value valorDoBanco(rpc::ParamType tipo, const QCborValue &valor);
db::Params parametrosDoBanco(const QList<rpc::ProviderParam> &parametros);
// The parameters of the {n, t, v} list form.
QList<rpc::ProviderParam> parametrosDaLista(const QCborValue &lista);

}  // namespace qxs::server
