// GravaPecasSolicitadas: one spare part of an order update, as a requested part of the attendance inside
// the system requisition, or for a counter sale (letter B) as a counter line.
#include "collector/data_module.h"
#include "collector/workshop_order_update.h"

namespace qxs::collector {

namespace {

// POLITICA_PRECO_PECA of a new requisition: from the parts parameters of the branch and the catalogue item
// of the part; null without that pair of rows.
const QString kPoliticaPeca = QStringLiteral(
    "(select case when P.USA_PRECO_MARKUP_MIROK = 'S' and E.PRECO_MARKUP > 0 then 0 "
    "when P.POLITICA_PRECO_MIROK = '1' and coalesce(P.PCT_POLITICA_1, 0) <> 0 then 1 "
    "when P.POLITICA_PRECO_MIROK = '2' and coalesce(P.PCT_POLITICA_2, 0) <> 0 then 2 "
    "when P.POLITICA_PRECO_MIROK = '3' and coalesce(P.PCT_POLITICA_3, 0) <> 0 then 3 "
    "when P.POLITICA_PRECO_MIROK = '4' and coalesce(P.PCT_POLITICA_4, 0) <> 0 then 4 else 0 end "
    "from PEC_PARAMETRO P, PEC_ITEM_ESTOQUE E where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA "
    "and E.EMPRESA = :EMPRESA and E.ITEM_ESTOQUE_PUB = :PECA)");

// The stock item of a part number: the catalogue's, else the oil code map's; null when neither has it.
db::Value itemEstoque(ContextoAtualizacao &c, const QString &peca) {
    const db::Params params =
        db::Params().set(QStringLiteral("EMPRESA"), c.empresa).set(QStringLiteral("PECA"), peca);
    DataModule &m = c.servicos.modulo();
    db::ResultSet r = m.Consulta(QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE "
                                                "where EMPRESA = :EMPRESA and ITEM_ESTOQUE_PUB = :PECA"),
                                 params);
    if (r.rows.empty())
        r = m.Consulta(QStringLiteral("select ITEM_ESTOQUE from QXS_PPSZK_DEPARA_OLEO "
                                      "where EMPRESA = :EMPRESA and CODIGO = :PECA"),
                       params);
    return r.rows.empty() ? db::Value() : r.rows[0][0];
}

// Step 1: the requisition that the part joins; says whether the attendance has a service order, as far as
// this call looked.
bool escolheRequisicao(ContextoAtualizacao &c, const QString &peca) {
    if (!c.requisicao.isEmpty()) {
        incrementaRequisicao(c, "PROXIMA_PECA");
        return false;
    }
    if (ordemDoAtendimento(c).isNull()) {
        c.requisicao = QString::number(c.requisicaoInt);
        incrementaRequisicao(c, "PROXIMA_PECA");
        return false;
    }
    const qint64 sistema = requisicaoSistema(c);
    if (sistema > 0) {
        c.requisicao = QString::number(sistema);
        incrementaRequisicao(c, "PROXIMA_PECA");
        return true;
    }
    const qint64 maior = maiorRequisicao(c);
    if (maior > 0) c.requisicaoInt = maior;
    c.requisicao = QString::number(c.requisicaoInt + 1);
    insereRequisicaoSistema(c, 2, 1, kPoliticaPeca, db::Params().set(QStringLiteral("PECA"), peca));
    return true;
}

// The counter line of a counter sale; "-1".
QString gravaBalcao(ContextoAtualizacao &c, const db::Value &item, const db::Decimal &quantidade,
                    const db::Decimal &preco) {
    db::Params params = chaveAtendimento(c);
    params.set(QStringLiteral("ITEM_ESTOQUE"), item)
        .set(QStringLiteral("QUANTIDADE"), quantidade)
        .set(QStringLiteral("VAL_UNITARIO"), preco);
    qint64 linhas = 0;
    QString codigo;
    c.servicos.ExecutaComandoInsert(
        QStringLiteral(
            "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, USUARIO, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, "
            "QTDE_DISPONIVEL, QUANTIDADE, VAL_DESCONTO, VAL_UNITARIO, VAL_TOTAL, TIPO_TRANSACAO, "
            "ATUALIZAR_PRECO) values (:EMPRESA, :REVENDA, "
            "(select USUARIO from OFI_ATENDIMENTO "
            "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO), "
            ":CONTATO, :ITEM_ESTOQUE, "
            "(select coalesce(max(ORDEM), 0) + 1 from PEC_PECA_BALCAO "
            "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and ATENDE_BALCAO = :CONTATO), "
            "coalesce((select coalesce(QTD_CONTABIL, 0) - coalesce(QTD_NEGOCIACAO, 0) "
            "- coalesce(QTD_ALOCADA, 0) - coalesce(QTD_ORCADA, 0) - coalesce(QTD_LITIGIO, 0) "
            "- coalesce(QTD_TERCEIROS, 0) - coalesce(QTD_CONFERENCIA, 0) - coalesce(QTD_COMPROMETIDA, 0) "
            "from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
            "and ITEM_ESTOQUE = :ITEM_ESTOQUE), 0), "
            ":QUANTIDADE, 0, :VAL_UNITARIO, "
            "cast(:QUANTIDADE as numeric(15, 3)) * cast(:VAL_UNITARIO as numeric(15, 2)), "
            "(select TIPO_TRANSACAO from PEC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA), "
            "'S')"),
        params, linhas, codigo);
    exigeLinhas(codigo, linhas, "a linha de balcão");
    return QStringLiteral("-1");
}

// A line of the same stock item already requested on the attendance: it takes the part, and becomes the
// requisition of the request. Its line number; empty when there is none.
QString atualizaLinhaExistente(ContextoAtualizacao &c, const db::Value &item, const db::Decimal &quantidade,
                               const QString &oiid) {
    db::Params params = chaveAtendimento(c);
    params.set(QStringLiteral("ITEM_ESTOQUE"), item);
    const db::ResultSet r = c.servicos.modulo().Consulta(
        QStringLiteral("select NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_PECA_SOLICITADA "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
                       "and ITEM_ESTOQUE = :ITEM_ESTOQUE order by NRO_SOLICITACAO, NRO_LANCAMENTO"),
        params);
    if (r.rows.empty()) return {};
    c.requisicao = r.rows[0][0].toString();
    const QString linha = r.rows[0][1].toString();
    params.set(QStringLiteral("NRO_SOLICITACAO"), r.rows[0][0])
        .set(QStringLiteral("NRO_LANCAMENTO"), r.rows[0][1])
        .set(QStringLiteral("OIID_QXS"), oiid)
        .set(QStringLiteral("QUANTIDADE"), quantidade);
    qint64 linhas = 0;
    QString codigo;
    c.servicos.ExecutaComandoUpdate(
        QStringLiteral("update OFI_PECA_SOLICITADA set OIID_QXS = :OIID_QXS, QUANTIDADE = :QUANTIDADE "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
                       "and NRO_SOLICITACAO = :NRO_SOLICITACAO and NRO_LANCAMENTO = :NRO_LANCAMENTO "
                       "and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
        params, linhas, codigo);
    exigeLinhas(codigo, linhas, "a peça solicitada");
    return linha;
}

// A new requested part line in the requisition; the line written.
QString insereLinha(ContextoAtualizacao &c, const db::Value &item, const db::Decimal &quantidade,
                    const db::Decimal &preco, const QString &oiid) {
    db::Params params = chaveRequisicao(c);
    params.set(QStringLiteral("OIID_QXS"), oiid)
        .set(QStringLiteral("ITEM_ESTOQUE"), item)
        .set(QStringLiteral("QUANTIDADE"), quantidade)
        .set(QStringLiteral("VAL_UNITARIO"), preco);
    qint64 linhas = 0;
    QString codigo;
    c.servicos.ExecutaComandoInsert(
        QStringLiteral(
            "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, OIID_QXS, NRO_SOLICITACAO, "
            "NRO_LANCAMENTO, SITUACAO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO, TIPO_DESCONTO, "
            "ATUALIZAR_PRECO) values (:EMPRESA, :REVENDA, :CONTATO, :OIID_QXS, :NRO_SOLICITACAO, "
            "(select PROXIMA_PECA - 1 from OFI_SOLICITACAO where EMPRESA = :EMPRESA "
            "and REVENDA = :REVENDA and CONTATO = :CONTATO and NRO_SOLICITACAO = :NRO_SOLICITACAO), "
            "1, :ITEM_ESTOQUE, :QUANTIDADE, :VAL_UNITARIO, 'N', 'S')"),
        params, linhas, codigo);
    exigeLinhas(codigo, linhas, "a peça solicitada");
    // The line of this requisition: on an attendance with another requisition the attendance's largest
    // line number would name a line of that one.
    return linhaEscrita(c, "OFI_PECA_SOLICITADA");
}

}  // namespace

QString GravaPecasSolicitadas(ContextoAtualizacao &c, const QString &peca, const db::Decimal &quantidade,
                              const QString &preco, const QString &oiid) {
    try {
        const bool balcao = c.letra == QLatin1String("B");
        const bool ordemExiste = !balcao && escolheRequisicao(c, peca);
        const db::Value item = itemEstoque(c, peca);
        if (item.isNull()) return {};
        const QString textoPreco = preco.trimmed();
        const std::optional<db::Decimal> valor =
            textoPreco.isEmpty() ? db::Decimal{0, 2} : db::Decimal::fromString(textoPreco);
        if (!valor) return {};
        if (balcao) return gravaBalcao(c, item, quantidade, *valor);
        if (!ordemExiste) {
            const QString linha = atualizaLinhaExistente(c, item, quantidade, oiid);
            if (!linha.isEmpty()) return linha;
        }
        return insereLinha(c, item, quantidade, *valor, oiid);
    } catch (const db::DbError &erro) {
        if (c.servicos.repeteConflito(erro)) throw;
        return {};
    }
}

}  // namespace qxs::collector
