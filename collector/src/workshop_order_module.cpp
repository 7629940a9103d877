/*
 * Holds the database helpers of the workshop-order service and its Subscription method. Lookups
 * answer with an empty text when no row is found. The statement helpers turn database errors into
 * results for the caller, except a conflict that the running transaction wants to repeat, which
 * they throw on. That distinction rests on transacao_, which is set while UpdateOrder has its
 * transaction open; without one, an error is never thrown on by these helpers.
 */
#include "collector/workshop_order_module.h"

#include "collector/answers.h"
#include "collector/data_module.h"
#include "collector/workshop_transaction.h"
#include "common/status_reply.h"
#include "common/xml_reply.h"
#include "common/xmlmsg_names.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

// The subscription column of ZKB_PARAMETRO for a subscriber.
QString colunaAssinatura(const QString &assinante) {
    // The result is placed directly in an SQL text, so it must remain one of these fixed names and
    // never carry text from the request.
    const QString a = assinante.toUpper();
    // The longer name is tested first because it contains the shorter one; in the other order a
    // parts subscriber would get the ENVIAR_ORDERSERVICE column.
    if (a.contains(QLatin1String("ORDERSERVICEPARTS"))) return QStringLiteral("ENVIAR_ORDERSERVICEPARTS");
    if (a.contains(QLatin1String("ORDERSERVICE"))) return QStringLiteral("ENVIAR_ORDERSERVICE");
    return QStringLiteral("ENVIAR_PRAMELBOX");
}

}  // namespace

TdmQxCWOServicos::TdmQxCWOServicos(DataModule &modulo) : modulo_(modulo) {}

bool TdmQxCWOServicos::repeteConflito(const db::DbError &erro) const {
    // Without a transaction there is nothing to repeat, and the null check makes the answer false.
    return transacao_ && transacao_->repeteConflito(erro);
}

QString TdmQxCWOServicos::BuscaSufixo(const QString &pDN, int pEmpresa, int pRevenda) {
    // A dealer longer than its column is no dealer of the database.
    if (!pDN.isEmpty() && !cabeComoDealer(pDN)) return {};
    // An empty dealer means a lookup by the two branch keys; otherwise the dealer decides and the
    // keys are ignored.
    const db::ResultSet r =
        pDN.isEmpty() ? modulo_.Consulta(QStringLiteral("select SUFIXO_PECAS from GER_PARAMETRO_PPS "
                                                        "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                         db::Params()
                                             .set(QStringLiteral("EMPRESA"), pEmpresa)
                                             .set(QStringLiteral("REVENDA"), pRevenda))
                      : modulo_.Consulta(
                            QStringLiteral("select P.SUFIXO_PECAS from ZKB_PARAMETRO Z, GER_PARAMETRO_PPS P "
                                           "where P.EMPRESA = Z.EMPRESA and P.REVENDA = Z.REVENDA "
                                           "and Z.NUMERO_DN = :NUMERO_DN"),
                            db::Params().set(QStringLiteral("NUMERO_DN"), pDN));
    // No row gives an empty suffix, which leaves part codes as they are when appended.
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

QString TdmQxCWOServicos::BuscaVersaoMetodo(const QString &servico, const QString &metodo) {
    const db::ResultSet r = modulo_.Consulta(
        QStringLiteral("select VERSAO from QXS_CONFIG_OUVEX "
                       "where NOME_SERVICO = :NOME_SERVICO "
                       "and NOME_METODO = :NOME_METODO"),
        db::Params().set(QStringLiteral("NOME_SERVICO"), servico).set(QStringLiteral("NOME_METODO"), metodo));
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

// The result reads the opposite way to a success flag: nullopt means the statement ran, a value is
// the database's error text.
std::optional<QString> TdmQxCWOServicos::ExecutaComandoWO(const QString &sql, const db::Params &params) {
    try {
        modulo_.ExecutaDML(sql, params);
        return std::nullopt;
    } catch (const db::DbError &error) {
        // Thrown on so that the conflict reaches the transaction instead of being reported as an
        // ordinary failure.
        if (repeteConflito(error)) throw;
        return error.text();
    }
}

void TdmQxCWOServicos::ExecutaComandoUpdate(const QString &sql, const db::Params &params, qint64 &linhas,
                                            QString &codigo) {
    ExecutaComandoGuardado(QStringLiteral("UPDATE"), QStringLiteral("Comando de alteração inválido"), sql,
                           params, linhas, codigo);
}

void TdmQxCWOServicos::ExecutaComandoInsert(const QString &sql, const db::Params &params, qint64 &linhas,
                                            QString &codigo) {
    ExecutaComandoGuardado(QStringLiteral("INSERT"), QStringLiteral("Comando de inclusão inválido"), sql,
                           params, linhas, codigo);
}

void TdmQxCWOServicos::ExecutaComandoGuardado(const QString &inicio, const QString &descricao,
                                              const QString &sql, const db::Params &params, qint64 &linhas,
                                              QString &codigo) {
    // codigo has three outcomes: the success code, a whole status reply when the statement is
    // refused, or empty after a database error. linhas is written only on success, so callers
    // should initialise it.
    codigo.clear();
    // Both allowed words have six letters. The case does not matter, but a leading blank makes the
    // statement fail this test.
    if (sql.left(6).toUpper() != inicio) {
        codigo = common::MontaRespostaStatus(
            common::kStatusErroOrdemServico, descricao,
            QStringLiteral("Comando em branco ou não foi informado corretamente"));
        return;
    }
    try {
        linhas = modulo_.ExecutaDML(sql, params);
        codigo = common::kStatusSucesso;
    } catch (const db::DbError &error) {
        if (repeteConflito(error)) throw;
        // The caller sees the empty code as the statement's failure.
    }
}

QString TdmQxCWOServicos::Subscription(const QString &Aid, const QString &AXmlRequest) {
    return Subscription(Aid, LePedido(AXmlRequest));
}

QString TdmQxCWOServicos::Subscription(const QString &Aid, const PedidoColetor &pedido) {
    const QString metodo = QStringLiteral("Subscription");
    QString answer = QStringLiteral(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">  <RESULT>    "
                         "<RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"") +
                     xml::escape(BuscaVersaoMetodo(kServicoWorkshopOrder, metodo)) +
                     QStringLiteral("\" ID=\"@ID@\"></RESPONSE>  </RESULT></MESSAGE>");
    const QString assunto = pedido.parametro(QStringLiteral("SUBJECT"));
    const QString assinante = pedido.parametro(QStringLiteral("SUBSCRIBER"));
    const QString dealer = pedido.dealer;
    const QString versao = pedido.version;
    const QString opcao = pedido.parametro(QStringLiteral("OPTION"));
    // A subject without OPTION switches the column to "A"; a request with an OPTION, or without a
    // subject, sets "0".
    const QString valor = !assunto.isEmpty() && opcao.isEmpty() ? QStringLiteral("A") : QStringLiteral("0");

    // Without a dealer every dealer's row: only the peers of the allow-list reach this.
    QString sql = QStringLiteral("update ZKB_PARAMETRO set %1 = :VALOR").arg(colunaAssinatura(assinante));
    db::Params params;
    params.set(QStringLiteral("VALOR"), valor);
    if (!dealer.isEmpty()) {
        sql += QStringLiteral(" where NUMERO_DN = :NUMERO_DN");
        params.set(QStringLiteral("NUMERO_DN"), dealer);
    }
    // A dealer longer than its column matches no row: there is nothing to update.
    const bool casaLinhas = dealer.isEmpty() || cabeComoDealer(dealer);
    // The update runs only when a row could match, and a returned error text leads to the error
    // reply. The text itself is not passed on. An overlong dealer skips the update and gets the
    // normal answer.
    if (casaLinhas && ExecutaComandoWO(sql, params))
        return common::MontaMensagemRetorno(
            Aid, metodo, kServicoWorkshopOrder, assunto, QStringLiteral("SUBSCRIBER"), pedido.texto, versao,
            kTextoServicoNaoAcessivel, kCodigoServicoNaoAcessivel, common::xmlmsg::kLevelError);
    return answer.replace(QStringLiteral("@ID@"), xml::escape(Aid));
}

}  // namespace qxs::collector
