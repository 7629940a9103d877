/*
 * Builds the error reply for a service that cannot be reached, echoing the request's id, name,
 * DTD, version and text. The overloads differ in the text alone: with the message "timeout" the
 * second gives kTextoServicoNaoAcessivel followed by "-timeout", with no spaces around the dash.
 */
#include "collector/operations.h"

#include "collector/answers.h"
#include "common/xml_reply.h"
#include "common/xmlmsg_names.h"

namespace qxs::collector {

namespace {

QString respostaDms1001(const PedidoColetor &pedido, const QString &texto) {
    return common::MontaMensagemRetornoInteira(pedido.id, pedido.name, pedido.dtd, QString(), QString(),
                                               pedido.texto, pedido.version, texto,
                                               kCodigoServicoNaoAcessivel, common::xmlmsg::kLevelError);
}

}  // namespace

QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido) {
    return respostaDms1001(pedido, kTextoServicoNaoAcessivel);
}

QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido, const QString &mensagemErro) {
    return respostaDms1001(pedido, kTextoServicoNaoAcessivel + QLatin1Char('-') + mensagemErro);
}

}  // namespace qxs::collector
