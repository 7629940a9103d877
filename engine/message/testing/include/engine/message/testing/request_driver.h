#pragma once

#include <QString>

#include "engine/message/qxc_modulos.h"

// One request answered by the engine in the order its hosts follow (no program of the system does so; the
// tests and the benchmark do): AliveTest at once; otherwise the service document of the request's DTD and
// NAME, "N" not implemented, "C" read, its functions compiled, the request's values filled in, the main
// command sent, the loops expanded, the calls resolved and the XML written by MontaXmlLayout.
namespace qxs::engine::testing {

struct RespostaPedido {
    QString xml;   // the answer; empty on an error
    QString erro;  // what went wrong
};

// The user functions of one request may run at most `passosFuncoes` steps together.
RespostaPedido RespondePedido(TdmQxCModulos &modulos, const QString &pedido,
                              qint64 passosFuncoes = 10'000'000);

}  // namespace qxs::engine::testing
