/*
 * Answers the collector's HTTP requests: it checks the peer, picks an action by path and returns a
 * reply in ISO-8859-1. Both service actions capture the body when configured, work through a
 * DataModule, log the call to the database and turn exceptions into a 500 reply. ClaimProcessing
 * also acknowledges messages that are not requests and links them to the command that began their
 * conversation. configuracao_ and conexao_ outlive the single request; the DataModule does not.
 */
#include "collector/web_module.h"

#include "collector/claim_processing.h"
#include "collector/data_module.h"
#include "collector/error_log.h"
#include "collector/peer_filter.h"
#include "collector/request_capture.h"
#include "collector/request_text.h"
#include "common/log_file.h"
#include "common/module_info.h"
#include "common/xml_reply.h"
#include "db/error.h"

namespace qxs::collector {

namespace {

const QString kClaimProcessing = QStringLiteral("ClaimProcessing");
// The answer when the database cannot be reached: the connection's values and the driver's message go to
// the call log (Colektrix: its standard error) only.
const QString kBancoInacessivel = QStringLiteral("Banco de dados não acessível.");

// nome also prefixes the captured files and, compared with kClaimProcessing, selects the action.
struct Acao {
    const char *path;
    const char *nome;  // the service, also the action's name in the call log
};

// The service paths.
const Acao kAcoes[] = {
    {"/BusinessPartnerData", "BusinessPartnerData"},
    {"/CustomerVehicleData", "CustomerVehicleData"},
    {"/WorkshopOrder", "WorkshopOrder"},
    {"/ClaimProcessing", "ClaimProcessing"},
    {"/ShopData", "ShopData"},
};

HttpResponse resposta(int status, const QString &text) {
    return {status, kContentType, common::encodeIso88591(text)};
}

QString mensagem(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

// The warranty command that sent a conversation: the highest ID_COMANDO per company, branch, order and
// dealer among the log rows of that conversation, and the service and method of its log row.
const QString kSqlComandoGarantia = QStringLiteral(
    "select C.NUMERO_DN, C.NRO_OS, C.ID_COMANDO, L.ID_SERVICO, L.ID_REGISTRO "
    "from (select Z.EMPRESA, Z.REVENDA, O.NRO_OS, Z.NUMERO_DN, max(G.ID_COMANDO) ID_COMANDO "
    "from QXS_LOG G, OFI_ORDEM_SERVICO O, ZKB_PARAMETRO Z "
    "where G.CONVERSATION_ID = :CONVERSATION_ID "
    "and G.ID_SERVICO like 'WarrantyProcessing ->%' "
    "and G.ID_REGISTRO in ('PROCESSORDER', 'DELETEORDER', 'SETCLAIMSTATUS') "
    "and O.EMPRESA = Z.EMPRESA and O.REVENDA = Z.REVENDA "
    "and G.ID_DMS = 'DN' || trim(Z.NUMERO_DN) || 'C' || cast(O.NRO_OS as varchar(7)) "
    "group by Z.EMPRESA, Z.REVENDA, O.NRO_OS, Z.NUMERO_DN) C, QXS_LOG L "
    "where L.ID_COMANDO = C.ID_COMANDO and L.CONVERSATION_ID = :CONVERSATION_ID "
    "and L.ID_SERVICO like 'WarrantyProcessing ->%'");

}  // namespace

// The later initialisers read profile_, not the moved-from parameter, so profile_ must be declared
// ahead of those members in the class.
WebModule::WebModule(ModuleProfile profile)
    : profile_(std::move(profile)), configuracao_(profile_),
      capturas_(profile_.folder),
      sPvArquivo_(profile_.file(kArquivoLogChamada)) {}

HttpResponse WebModule::handle(const HttpRequest &request) {
    // A copy for this request: clearing gravaXml leaves the stored configuration as it was, while
    // the actions and aposDespacho see the cleared value.
    ConfiguracaoColetor config = configuracao_.configuracao();
    if (!profile_.callLog) config.gravaXml.clear();
    // Checked before the path is looked at, so a refused peer gets the same 403 for known and
    // unknown paths. This return also skips aposDespacho, so refusals do not count towards the
    // memory release.
    if (!PeerAllowList(config.ipsPermitidos).permite(request.remoteAddress)) {
        gravaLog(QStringLiteral("Acesso recusado: %1 %2 de %3 (fora de IPS_PERMITIDOS)")
                     .arg(request.method, request.pathInfo, request.remoteAddress));
        return resposta(403, QStringLiteral("Acesso negado"));
    }
    HttpResponse answer;
    const Acao *acao = nullptr;
    // Exact and case-sensitive: "/ShopData/" or "/shopdata" matches no entry and gets the default
    // page.
    for (const Acao &candidata : kAcoes)
        if (request.pathInfo == QLatin1String(candidata.path)) acao = &candidata;
    if (!acao)
        answer = acaoPadrao(config);
    else if (QLatin1String(acao->nome) == kClaimProcessing)
        answer = acaoClaimProcessing(request.body, config);
    else
        answer = acaoServico(QLatin1String(acao->nome), request.body, config);
    aposDespacho(config);
    return answer;
}

// An unknown path is answered with status 200 and a fixed page, not with 404; the body is not
// read.
HttpResponse WebModule::acaoPadrao(const ConfiguracaoColetor &config) {
    if (config.gravaXmlLigado()) gravaLog(QStringLiteral("DefaultHandler"));
    return resposta(200, kPaginaPadrao);
}

HttpResponse WebModule::acaoServico(const QString &servico, const QByteArray &body,
                                    const ConfiguracaoColetor &config) {
    if (config.gravaXmlLigado()) {
        gravaLog(servico);
        // Captured before decoding and parsing, so a body that then fails is on disk too.
        capturas_.grava(servico, body);
    }
    try {
        // The password is passed as a function, so it is fetched when the module calls for it and
        // not on building it.
        DataModule modulo(profile_, config, conexao_, [this] { return configuracao_.senha(); });
        const PedidoColetor pedido = LePedido(decodificaCorpo(body));
        // The inner try singles out connection failures, which get a fixed text; other exceptions
        // pass to the outer handler, which returns their own message.
        try {
            modulo.AbrirConexao();
            const QString answer = common::TrocaUtf8Iso(modulo.IntegraServico(pedido, servico));
            // The log gets the text after TrocaUtf8Iso, the same as the caller. The empty values
            // make GravaLogChamada describe the call from the request.
            GravaLogChamada(modulo, pedido, answer, {});
            return resposta(200, answer);
        } catch (const ErroConexao &error) {
            return bancoInacessivel(servico, mensagem(error));
        }
    } catch (const std::exception &error) {
        gravaLog(QStringLiteral("Erro no processo [WebCollectorModule") + servico +
                 QStringLiteral("Action] ") + mensagem(error));
        return resposta(500, mensagem(error));
    }
}

// Handles a request like the other services and acknowledges anything else. The connection is
// opened first, so even a plain acknowledgement needs a reachable database: the log row, the error
// tokens and the command all live there.
HttpResponse WebModule::acaoClaimProcessing(const QByteArray &body, const ConfiguracaoColetor &config) {
    if (config.gravaXmlLigado()) {
        gravaLog(kClaimProcessing);
        capturas_.grava(kClaimProcessing, body);
    }
    try {
        DataModule modulo(profile_, config, conexao_, [this] { return configuracao_.senha(); });
        modulo.AbrirConexao();
        const PedidoColetor pedido = LePedido(decodificaCorpo(body));
        const QString &texto = pedido.texto;
        QString confirmacao;
        QString answer;
        bool respondeuPedido = false;
        // The kind is found by searching the text, not the parsed tree, so it works on XML that
        // does not parse. The first match wins: a text with both "<NOTIFICATION>" and "<REQUEST"
        // is acknowledged and not run as a request. "<NOTIFICATION>" must have no attributes,
        // while the other two may have them.
        if (texto.contains(QLatin1String("<NOTIFICATION>"))) {
            confirmacao = MontaConfirmacao(texto, kConfirmacaoAceite, profile_.closingTag);
        } else if (texto.contains(QLatin1String("<REQUEST"))) {
            answer = modulo.IntegraServico(pedido, kClaimProcessing);
            respondeuPedido = true;
        } else if (texto.contains(QLatin1String("<RESPONSE"))) {
            confirmacao = MontaConfirmacao(texto, kConfirmacaoAceite, profile_.closingTag);
        } else {
            // None of the known kinds: the confirmation carries kConfirmacaoProcessamento in place
            // of kConfirmacaoAceite.
            confirmacao = MontaConfirmacao(texto, kConfirmacaoProcessamento, profile_.closingTag);
        }
        if (!respondeuPedido) answer = confirmacao;

        ValoresChamada valores;
        valores.conversationId =
            common::SeparaTagXml(texto, QStringLiteral("CONVERSATION_ID"), false, profile_.closingTag);
        // True for the acknowledgements. For a request confirmacao is empty, so this branch runs
        // just when the service's answer is empty as well.
        if (answer == confirmacao) {
            const db::ResultSet parametros =
                modulo.Consulta(QStringLiteral("select INDICATIVO_ERRO from QXS_PARAMETROS_SERVICO"));
            const QStringList tokens =
                TokensIndicativoErro(parametros.rows.empty() ? QString() : parametros.rows[0][0].toString());
            // A conversation id longer than the log's column was never sent: no command.
            const db::ResultSet comando =
                !cabeNaColuna(valores.conversationId, "QXS_LOG", "CONVERSATION_ID")
                    ? db::ResultSet()
                    : modulo.Consulta(kSqlComandoGarantia,
                                      db::Params().set(QStringLiteral("CONVERSATION_ID"), valores.conversationId));
            // These stay empty when no command is found; the empty idComando then makes
            // GravaLogChamada use the request's own values.
            QString numeroDn, nroOs, idComando, idServico, idRegistro;
            if (!comando.rows.empty()) {
                const auto &row = comando.rows[0];
                numeroDn = row[0].toString();
                nroOs = row[1].toString();
                idComando = row[2].toString();
                idServico = row[3].toString();
                idRegistro = row[4].toString();
            }
            // Without a command there is nothing to mark.
            if (!idComando.isEmpty() && ContemIndicativoErro(texto, tokens))
                modulo.ExecutaDML(QStringLiteral("update QXS_COMANDO set STATUS = 'E' where ID = :ID "
                                                 "and PROCESSO in ('WAPPO', 'WAPDO', 'WAPSC')"),
                                  db::Params().set(QStringLiteral("ID"), comando.rows[0][2]));
            // Dealer 123 and order 4567 give "DN123C4567", the form that IdDmsDoPedido builds.
            valores.idDms = QStringLiteral("DN") + numeroDn + QLatin1Char('C') + nroOs;
            valores.servico = idServico;
            valores.dealer = numeroDn;
            // The suffix tells the return from the call that began the conversation:
            // "PROCESSORDER" becomes "PROCESSORDER -> Retorno".
            valores.metodo = idRegistro + QStringLiteral(" -> Retorno");
            valores.idComando = idComando;
        }
        answer = common::TrocaUtf8Iso(answer);
        GravaLogChamada(modulo, pedido, answer, valores);
        return resposta(200, answer);
    } catch (const ErroConexao &error) {
        // This handler must stay ahead of the one for std::exception, which would otherwise take
        // the error and send its message to the caller.
        return bancoInacessivel(kClaimProcessing, mensagem(error));
    } catch (const db::DbError &error) {
        // A connection lost halfway is answered like one that could not be opened; other database
        // errors return their own text.
        if (error.connectionLost()) return bancoInacessivel(kClaimProcessing, error.text());
        gravaLog(QStringLiteral("Erro no processo [WebCollectorModuleClaimProcessingAction] ") + error.text());
        return resposta(500, error.text());
    } catch (const std::exception &error) {
        gravaLog(QStringLiteral("Erro no processo [WebCollectorModuleClaimProcessingAction] ") +
                 mensagem(error));
        return resposta(500, mensagem(error));
    }
}

HttpResponse WebModule::bancoInacessivel(const QString &servico, const QString &mensagemCompleta) {
    // Written through GravaErroColetor because gravaLog writes nothing when profile_.callLog is
    // off.
    GravaErroColetor(profile_, QStringLiteral("Erro no processo [WebCollectorModule") + servico +
                                   QStringLiteral("Action] ") + mensagemCompleta);
    return resposta(500, kBancoInacessivel);
}

// valores is taken by value because the fallback below overwrites it. Its idDms and conversationId
// are passed on as given, even when the other values are replaced.
void WebModule::GravaLogChamada(DataModule &modulo, const PedidoColetor &pedido, const QString &resposta,
                                ValoresChamada valores) {
    if (!modulo.conectado()) return;
    // All or nothing: if one of the four is missing, all four come from the request, so a row does
    // not mix the values of two calls.
    if (valores.servico.isEmpty() || valores.metodo.isEmpty() || valores.dealer.isEmpty() ||
        valores.idComando.isEmpty()) {
        valores.servico = pedido.dtd;
        valores.metodo = pedido.name;
        valores.dealer = pedido.dealer;
        valores.idComando = pedido.id;
    }
    // Tested after the fallback, because the request's name reaches metodo there; these calls
    // leave no row.
    if (valores.metodo == QLatin1String("AliveTest")) return;
    const std::optional<QString> erro =
        modulo.Grava_QxS_LOG({valores.servico, valores.metodo, resposta, pedido.texto, valores.idComando,
                              valores.dealer, valores.idDms, valores.conversationId});
    // A failed insert is noted in the call log and the caller still gets the reply.
    if (erro) gravaLog(QStringLiteral("Erro ao gravar QXS_LOG: ") + *erro);
}

// Runs after successful and failed actions alike, since the service actions turn exceptions into
// replies.
void WebModule::aposDespacho(const ConfiguracaoColetor &config) {
    if (!profile_.memoryRelease) return;
    ++iPcCont_;
    // Releases on the 20th, 40th, 60th dispatch and so on.
    if (iPcCont_ % 20 != 0) return;
    common::LiberaMemoria();
    if (config.gravaXmlLigado()) gravaLog(QStringLiteral("Liberou memoria."));
}

void WebModule::gravaLog(const QString &text) const {
    if (profile_.callLog) common::GravaLogArquivo(sPvArquivo_, text);
}

}  // namespace qxs::collector
