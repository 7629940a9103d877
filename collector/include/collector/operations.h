#pragma once

#include <QString>

#include "collector/request_values.h"

// Entry points of the operations that the data module dispatches to: the claim intake (a fixed operation,
// configuration type "F") and the configured services (type "C"). Each works on the request's data module
// (its connection and query preparation) and returns the answer text.
namespace qxs::collector {

class DataModule;

// ClaimProcessing NewClaim.
QString ProcessaNewClaim(DataModule &modulo, const PedidoColetor &pedido);

// A method answered from its service layout document (QXS_CONFIG_OUVEX.CONFIGURACAO): the request values
// bound into its commands, the main query's first 100 rows repeated through the output layout with the
// nested loops, the user functions (one budget of steps per request), the XML answer; DMS1111I without
// rows (GetStockInformation: its stock warnings instead), DMS1012E when filling the layout fails. Other
// failures (a document that cannot run, a query error) throw, and the caller answers DMS1001E.
QString ExecutaServicoConfigurado(DataModule &modulo, const PedidoColetor &pedido,
                                  const QString &configuracao);

// The DMS1001E answers for a request: "Serviço não acessível", and after a failure "Serviço não acessível-"
// followed by its message.
QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido);
QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido, const QString &mensagemErro);

}  // namespace qxs::collector
