#pragma once

#include <QString>
#include <optional>

#include "collector/workshop_order_module.h"
#include "db/kind.h"
#include "db/value.h"

// The order update's state for one request, shared by the item loop and the writers of requested parts and
// labour; everything runs inside the request's one transaction.
namespace qxs::collector {

struct ContextoAtualizacao {
    TdmQxCWOServicos &servicos;
    qint64 empresa = 0;
    qint64 revenda = 0;
    db::Value contato{};       // the attendance (for the letter B the order number as given)
    QString letra{};           // the order type letter: I, E, R, G, B or empty
    QString sufixo{};          // the parts suffix of the company and branch
    QString precoMaoDeObra{};  // the policy's labour price, "0.00" form; empty for the letter B
    QString modeloServico{};
    QString requisicao{};  // empty until a writer finds or makes the requisition of the request's items
    qint64 requisicaoInt = 0;
    QString tipoServicoOs{}, tipoServico{}, secaoOficina{};  // of the attendance's requisition
    // Read once per request, by the first item that needs them: the attendance's service order number (null
    // without one) and the dealer's direct-order-line mark (INSERE_SERVICO_DIRETO_OS).
    std::optional<db::Value> ordem{};
    std::optional<QString> marcaDireta{};
};

// The description of the system requisition that collects the items the automaker requests.
inline const QString kRequisicaoSistema = QStringLiteral("REQUISIÇÃO SISTEMA ZK (VANTEL / MIROK)");

// The writers: the line number written (for a counter line "-1"), or empty when the item was not written
// (the caller then rolls the whole transaction back). Every database error of theirs is the item's failure.
QString GravaPecasSolicitadas(ContextoAtualizacao &c, const QString &peca, const db::Decimal &quantidade,
                              const QString &preco, const QString &oiid);
QString GravaServicosSolicitados(ContextoAtualizacao &c, const QString &maoDeObra,
                                 const db::Decimal &unidades, const QString &descricao, const QString &oiid);

// The labour description as written: null when blank; when longer than 35 characters with each apostrophe
// counted twice, without its apostrophes and cut to 35 characters; upper-cased (accented letters too).
db::Value DescricaoServico(const QString &descricao);
// The labour code with "0" put in front up to 14 characters, its length counted without apostrophes.
QString MaoDeObraPaf(const QString &maoDeObra);

// The query that counts the columns named :COLUNA of the table :TABELA, from the catalogue of the kind
// (RDB$RELATION_FIELDS, USER_TAB_COLUMNS, INFORMATION_SCHEMA.COLUMNS).
QString ConsultaColunaExiste(db::DatabaseKind kind);

// Shared by both writers.
// The company, branch and contact as bound values.
db::Params chaveAtendimento(const ContextoAtualizacao &c);
// The same and the context's requisition (NRO_SOLICITACAO).
db::Params chaveRequisicao(const ContextoAtualizacao &c);
// The service order number of the attendance; null without one (read once per request).
db::Value ordemDoAtendimento(ContextoAtualizacao &c);
// The attendance's system requisition: the largest number of those with SITUACAO 1 and the system's
// description (and the context's TIPO_SERVICO_OS when known); 0 when there is none.
qint64 requisicaoSistema(ContextoAtualizacao &c);
// The largest requisition number of the attendance; 0 when there is none.
qint64 maiorRequisicao(ContextoAtualizacao &c);
// Inserts the new system requisition numbered by the context's requisition text; `politica` is the SQL
// expression of POLITICA_PRECO_PECA (it may use the bound values of `extras`). Throws DbError when it was
// not written.
void insereRequisicaoSistema(ContextoAtualizacao &c, int proximaPeca, int proximoServico,
                             const QString &politica, const db::Params &extras = {});
// Adds 1 to a counter column of the context's requisition; throws DbError when the statement fails.
void incrementaRequisicao(ContextoAtualizacao &c, const char *coluna);
// The largest NRO_LANCAMENTO of a requested-lines table (OFI_PECA_SOLICITADA, OFI_SERVICO_SOLICITADO) in the
// context's requisition: the line just written; empty when there is none.
QString linhaEscrita(ContextoAtualizacao &c, const char *tabela);
// Throws DbError with the text when the statement ran but reported failure (code or no row).
void exigeLinhas(const QString &codigo, qint64 linhas, const char *oQue);

}  // namespace qxs::collector
