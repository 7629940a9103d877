#pragma once

#include <QString>
#include <optional>

#include "db/error.h"
#include "collector/request_values.h"
#include "db/params.h"

// The module of the fixed WorkshopOrder operations (configuration type "F"): Calculate prices a workshop
// order from the DMS catalogue and from what the service order holds, UpdateOrder writes the parts
// and labour chosen for it, Subscription switches a dealer's
// order-event subscription. One instance per request, on the request's data module: its queries go
// through the data module's query preparation (the dialect converter with the dealer's branch; on SQL
// Server the values written in), its statements run bound as written. Every value of the request and of a
// row enters a statement bound.
namespace qxs::collector {

class DataModule;
class TransacaoOficina;

// The service of the operations, the name by which their method versions are configured.
inline const QString kServicoWorkshopOrder = QStringLiteral("WorkshopOrder");

class TdmQxCWOServicos {
public:
    explicit TdmQxCWOServicos(DataModule &modulo);

    // The operations: the request's ID and text in, the whole answer text out. An error that escapes
    // them is answered DMS1001E by the dispatcher.
    // Each also for a request already read (LePedido), whose parsed text serves every look-up.
    QString Calculate(const QString &Aid, const QString &AXmlRequest);
    QString Calculate(const QString &Aid, const PedidoColetor &pedido);
    QString Subscription(const QString &Aid, const QString &AXmlRequest);
    QString Subscription(const QString &Aid, const PedidoColetor &pedido);
    // Option "New": the order's requested parts and labour written in one transaction (read committed) on
    // the request's connection, committed only when every item was written; any other option: empty.
    QString UpdateOrder(const QString &Aid, const QString &AXmlRequest);
    QString UpdateOrder(const QString &Aid, const PedidoColetor &pedido);

    // The parts suffix (GER_PARAMETRO_PPS.SUFIXO_PECAS) of a dealer number's company and branch; with an
    // empty dealer number, of the company and branch given. Empty without a row.
    QString BuscaSufixo(const QString &pDN, int pEmpresa, int pRevenda);
    // The VERSAO configured for a method (QXS_CONFIG_OUVEX); empty without a row.
    QString BuscaVersaoMetodo(const QString &servico, const QString &metodo);

    // Runs a statement; the database's message when it failed, nothing when it ran.
    std::optional<QString> ExecutaComandoWO(const QString &sql, const db::Params &params = {});
    // Run a statement that must begin (first six characters, upper-cased) with UPDATE, or INSERT. It ran:
    // code "0000" and the rows it changed. It failed: code stays empty and rows keeps its value. It does not
    // begin so: nothing runs and the code is the status reply "9000" (an internal text, never sent).
    void ExecutaComandoUpdate(const QString &sql, const db::Params &params, qint64 &linhas, QString &codigo);
    void ExecutaComandoInsert(const QString &sql, const db::Params &params, qint64 &linhas, QString &codigo);

    DataModule &modulo() { return modulo_; }

    // Inside the order update's transaction, within its retry budget: a conflict with another transaction
    // (db::isConflict) ends the attempt, for the transaction to run again, instead of counting as the failure
    // of the statement or item where it happened. ExecutaComandoWO, ExecutaComandoUpdate/Insert and the item
    // writers let such an error pass.
    bool repeteConflito(const db::DbError &erro) const;

private:
    QString ProcessaUpdateOrder(const QString &Aid, const PedidoColetor &pedido);
    void ExecutaComandoGuardado(const QString &inicio, const QString &descricao, const QString &sql,
                                const db::Params &params, qint64 &linhas, QString &codigo);

    DataModule &modulo_;
    const TransacaoOficina *transacao_ = nullptr;
};

}  // namespace qxs::collector
