/*
 * Sends alert texts by email using the stored configuration. CarregaConfiguracao has to run first,
 * because testing and sending both work from the values it keeps. Each of them fills a PedidoSmtp
 * and runs it through emSegundoPlano, so the interface stays responsive during the exchange.
 */
#include "monitor/msg_engine.h"

#include <QStringList>

#include "smtp_envio.h"

namespace qxs::monitor {

namespace {

detail::PedidoSmtp pedidoBase(const ConfiguracaoAlerta &c, const LimitesSmtp &limites) {
    detail::PedidoSmtp p;
    p.host = c.HostSMTP;
    p.porta = c.Porta;
    // The TLS index counts only when SSL is on; otherwise it is ignored.
    p.modo = c.SSL ? TfrmMsgEngine::ModoTLS(c.TLS) : ModoTls::Nenhum;
    p.usuario = c.Usuario;
    p.senha = c.Senha;
    p.arquivoCA = arquivoCA();
    p.limites = limites;
    return p;
}

}  // namespace

// An index outside 1 to 3, such as the -1 of a combo box without a selection, means no TLS.
ModoTls TfrmMsgEngine::ModoTLS(qint32 indice) {
    switch (indice) {
        case 1: return ModoTls::Explicito;
        case 2: return ModoTls::Implicito;
        case 3: return ModoTls::Requerido;
        default: return ModoTls::Nenhum;
    }
}

void TfrmMsgEngine::CarregaConfiguracao() {
    try {
        config_ = leConfiguracaoAlerta();
    } catch (const std::exception &) {
        // A failed read resets to the defaults, so no values of an earlier load stay in use.
        config_ = {};
    }
    bPvHost1Ativo = config_.HostAtivo;
    bPvSSL1 = config_.SSL;
    iPvTLS1 = config_.TLS;
    sPvNomeOrigem = config_.NomeOrigem;
    sPvEmailOrigem = config_.EmailOrigem;
    sPvDestino1 = config_.EmailDestino1;
    sPvDestino2 = config_.EmailDestino2;
    sPvDestino3 = config_.EmailDestino3;
}

bool TfrmMsgEngine::TestaHost(qint32 host) {
    // Only host 1 exists here; another number fails without a connection.
    if (host != 1) return false;
    detail::PedidoSmtp pedido = pedidoBase(config_, limites_);
    pedido.soConecta = true;
    return detail::emSegundoPlano([&] { return detail::executaSmtp(pedido); });
}

// Returns 1 when the message was accepted and -1 otherwise, including when the host is inactive or
// no recipient is set. Exceptions also become -1.
qint32 TfrmMsgEngine::EnviaMensagens(const QString &texto) {
    if (!bPvHost1Ativo || config_.HostSMTP.isEmpty()) return -1;
    QStringList destinos;
    // Empty slots are skipped, so the first and third addresses alone give one message with two
    // recipients.
    for (const QString *destino : {&sPvDestino1, &sPvDestino2, &sPvDestino3})
        if (!destino->isEmpty()) destinos << *destino;
    if (destinos.isEmpty()) return -1;
    try {
        detail::PedidoSmtp pedido = pedidoBase(config_, limites_);
        pedido.remetente = sPvEmailOrigem;
        pedido.destinatarios = destinos;
        pedido.mensagem = detail::montaMensagem(sPvNomeOrigem, sPvEmailOrigem, destinos, kAssuntoAlerta, texto);
        return detail::emSegundoPlano([&] { return detail::executaSmtp(pedido); }) ? 1 : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

}  // namespace qxs::monitor
