#include "collector/operations.h"

#include "collector/answers.h"
#include "common/xml_reply.h"
#include "common/xmlmsg_names.h"

namespace qxs::collector {

namespace {

QString respostaDms1001(const PedidoColetor &pedido, const QString &texto) {
    return common::MontaMensagemRetornoInteira(pedido.id, pedido.name, pedido.dtd, QString(), QString(),
                                               pedido.texto, pedido.version, texto, kCodigoServicoNaoAcessivel,
                                               common::xmlmsg::kLevelError);
}

}  // namespace

QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido) {
    return respostaDms1001(pedido, kTextoServicoNaoAcessivel);
}

QString RespostaServicoNaoAcessivel(const PedidoColetor &pedido, const QString &mensagemErro) {
    return respostaDms1001(pedido, kTextoServicoNaoAcessivel + QLatin1Char('-') + mensagemErro);
}

// The fixed operations are not part of this build yet: their requests get the DMS1001E answer, as a method
// without a configuration would.

QString ExecutaOperacaoOficina(DataModule &, const PedidoColetor &pedido) {
    if (pedido.name == QLatin1String("UpdateOrder") || pedido.name == QLatin1String("Calculate") ||
        pedido.name == QLatin1String("Subscription"))
        return RespostaServicoNaoAcessivel(pedido);
    return {};
}

QString ProcessaNewClaim(DataModule &, const PedidoColetor &pedido) {
    return RespostaServicoNaoAcessivel(pedido);
}

}  // namespace qxs::collector
