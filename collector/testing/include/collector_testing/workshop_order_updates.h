#pragma once

#include <QString>
#include <QStringList>

#include "collector_testing/workshop_orders.h"
#include "db/connection.h"

// The DMS rows that the order-update tests write into, on top of semeiaOficina: service order 12345 of
// contact 900 open (SITUACAO_LANCAMENTO 'A', SITUACAO_OS 1) for warranty and internal work, its next labour
// line 4; the attendance's salesman 3 and user 55; the automaker's advisor "ANA" is salesman 7; requisition 1
// (warranty 'G', counters 2 and 2: it holds the part line 1 of item 2001 and the labour line 1) and
// requisition 2 (internal 'I'); the dealer's service parameters, direct order lines 'S'; the service counter
// of branch 1 at 100; the policy P1's prices (public 87.35, warranty 60.00, internal 70.00, revision 80.00);
// parts parameters with policy '2' at 5 %; the oil code "OLEO-B" mapped to item 2003; branch stock of item
// 2002 (10 − 2 allocated, the rest null). Attendance 1234 (a GOL, user 44) has no service order and one
// requisition 1 ('E', counters 3 and 1); attendance 777 is a counter's, user 66.
namespace qxs::collector::testing {

inline void semeiaAtualizacao(db::Connection &c) {
    c.execute(
        "update OFI_ORDEM_SERVICO set SITUACAO_LANCAMENTO = 'A', SITUACAO_OS = 1, SERVICO_GARANTIA = 1, "
        "SERVICO_INTERNO = 1, SERVICO_EXTERNO = 0, SERVICO_REVISAO = 0, PROXIMO_SERVICO = 4 "
        "where EMPRESA = 1 and REVENDA = 3 and NRO_OS = 12345");
    c.execute("update OFI_ATENDIMENTO set VENDEDOR = 3, USUARIO = 55 where CONTATO = 900");
    c.execute("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, COD_ZK) values (1, 3, 7, 'ANA')");
    const char *requisicao =
        "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO, SITUACAO, "
        "TIPO_SERVICO_OS, TIPO_SERVICO, PROXIMA_PECA, PROXIMO_SERVICO, SECAO_OFICINA) "
        "values (1, 3, ?, ?, ?, 1, ?, ?, ?, ?, ?)";
    c.execute(requisicao, {900, 1, "CLIENTE", "G", "GAR", 2, 2, "MEC"});
    c.execute(requisicao, {900, 2, "INTERNA", "I", "INT", 1, 1, ""});
    c.execute(requisicao, {1234, 1, "EXTERNA", "E", "EXT", 3, 1, "FUN"});
    c.execute(
        "update ZKB_PARAMETRO set CODIGO_TRIBUTACAO = 'T1', CATEGORIA_SERVICO = 'C1', "
        "ACRESCIMO_DESCONTO = 'A', INSERE_SERVICO_DIRETO_OS = 'S' where NUMERO_DN = '12345'");
    c.execute(
        "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
        "values (1, 1, 'SERVICO', 'OFI_SERVICO', 100)");
    c.execute(
        "update OFI_POLITICA_PRECO set PRC_GARANTIA = 60, PRC_INTERNO = 70, PRC_REVISAO = 80 "
        "where EMPRESA = 1 and REVENDA = 3 and POLITICA_PRECO = 'P1'");
    c.execute(
        "insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP_MIROK, POLITICA_PRECO_MIROK, "
        "PCT_POLITICA_2, TIPO_TRANSACAO) values (1, 3, 'N', '2', 5, 'V1')");
    c.execute(
        "insert into QXS_PPSZK_DEPARA_OLEO (EMPRESA, CODIGO, ITEM_ESTOQUE) values (1, 'OLEO-B', '2003')");
    c.execute(
        "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_ALOCADA) "
        "values (1, 3, '2002', 10, 2)");
    c.execute(
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, MODELO, USUARIO) values (1, 3, 1234, 'GOL', "
        "44)");
    c.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, USUARIO) values (1, 3, 777, 66)");
}

// An UpdateOrder request: `params` are PARAM lines after OPTION and DEALER, `ordem` the elements of ORDER
// (no ORDER element when empty), `itens` the ORDER_ITEM elements.
inline QString pedidoAtualizacao(const QString &ordem, const QString &itens, const QString &params = {},
                                 const QString &opcao = QStringLiteral("New")) {
    const QString elementoOrdem =
        ordem.isEmpty()
            ? QString()
            : QStringLiteral("        <ORDER COUNTRY_CODE=\"BRA\" DEALER=\"12345\" OID=\"o-7\">\r\n") +
                  ordem + QStringLiteral("        </ORDER>\r\n");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"UpdateOrder\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"71\">\r\n"
               "      <PARAM NAME=\"OPTION\" VALUE=\"%1\"/>\r\n"
               "      <PARAM NAME=\"DEALER\" VALUE=\"12345\"/>\r\n"
               "%2"
               "      <DATA>\r\n"
               "%3"
               "%4"
               "      </DATA>\r\n"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(opcao, params, elementoOrdem, itens);
}

// The ORDER elements of an update: the number, the date and the advisor (none when empty).
inline QString ordemAtualizacao(const QString &orderNo, const QString &consultor = QStringLiteral("ANA")) {
    QString texto =
        QStringLiteral("          <ORDER_NO>%1</ORDER_NO>\r\n          <DATE>2024-05-06</DATE>\r\n")
            .arg(orderNo);
    if (!consultor.isEmpty())
        texto += QStringLiteral("          <SERVICE_ADVISOR>%1</SERVICE_ADVISOR>\r\n").arg(consultor);
    return texto + QStringLiteral(
                       "          <CUSTOMER_REF>C-9</CUSTOMER_REF>\r\n"
                       "          <VEHICLE_REF ORIGIN=\"VIN\">9BW</VEHICLE_REF>\r\n");
}

inline QString precoItem(const QString &valor) {
    return QStringLiteral("            <PRICE CURRENCY=\"BRL\">%1</PRICE>\r\n").arg(valor);
}

inline QString textoFatura(const QString &texto) {
    return QStringLiteral("            <INVOICE_TEXT LANG=\"pt\">%1</INVOICE_TEXT>\r\n").arg(texto);
}

inline QString oiid(const QString &id) {
    return QStringLiteral(" OIID=\"%1\"").arg(id);
}

// The claim intake's rows, on top of semeiaAtualizacao: order 12345 also has revision work; its call row
// "DN12345C12345" of conversation "conv-claim"; service types GAR ('G') and REV ('R'); requisition 4 of
// revision ('R') holding the requested labour line 1 of S1; the order's labour lines 1 (S1, GAR), 2 (S2, GAR)
// and 3 (S1, REV, requested as requisition 4's line 1); its part lines 10 (item 2001) and 11 (item 2002),
// both of the warranty requisition 1 and type GAR.
inline void semeiaClaim(db::Connection &c) {
    c.execute("update OFI_ORDEM_SERVICO set SERVICO_REVISAO = 1 where NRO_OS = 12345");
    c.execute(
        "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, ID_DMS, CONVERSATION_ID, TIPO_SERVICO) "
        "values ('WorkshopOrder', 'GetOrder', 'DN12345C12345', 'conv-claim', 'W')");
    c.execute(
        "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 3, 'GAR', "
        "'G')");
    c.execute(
        "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 3, 'REV', "
        "'R')");
    c.execute(
        "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, SITUACAO, TIPO_SERVICO_OS, "
        "TIPO_SERVICO, PROXIMA_PECA, PROXIMO_SERVICO) values (1, 3, 900, 4, 1, 'R', 'REV', 1, 2)");
    c.execute(
        "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "SERVICO, "
        "QUANTIDADE) values (1, 3, 900, 4, 1, 'S1', 9)");
    const char *servico =
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
        "NRO_LANCAMENTO_SOL, SERVICO, TIPO_SERVICO, QUANTIDADE) values (1, 3, 12345, ?, 900, ?, ?, ?, ?, 9)";
    c.execute(servico, {1, 1, 1, "S1", "GAR"});
    c.execute(servico, {2, 1, 2, "S2", "GAR"});
    c.execute(servico, {3, 4, 1, "S1", "REV"});
    const char *peca =
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
        "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE) values (1, 3, 12345, ?, 900, 1, ?, 'GAR', 1)";
    c.execute(peca, {10, "2001"});
    c.execute(peca, {11, "2002"});
}

// A NewClaim request: `params` are its PARAM lines (name, value, …), `itens` its ORDER_ITEM elements.
inline QString pedidoClaim(const QStringList &params, const QString &itens) {
    const QString linhas = linhasParam(params);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
               "  <HEADER>\r\n"
               "    <FROM>Automaker</FROM>\r\n"
               "    <TO>DN12345</TO>\r\n"
               "    <CPA_ID>cpa-1</CPA_ID>\r\n"
               "    <CONVERSATION_ID>conv-claim</CONVERSATION_ID>\r\n"
               "    <MESSAGE_ID>m-9</MESSAGE_ID>\r\n"
               "  </HEADER>\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"NewClaim\" DTD=\"ClaimProcessing\" VERSION=\"1.0.0.0\" ID=\"81\">\r\n"
               "%1"
               "      <DATA>\r\n"
               "%2"
               "      </DATA>\r\n"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(linhas, itens);
}

// A claimed item: its id, damage mark and content (a SPAREPART or LABOUR_OPERATION element).
inline QString itemClaim(const QString &id, const QString &marca, const QString &conteudo) {
    return QStringLiteral(
               "        <ORDER_ITEM DAMAGE_CAUSING=\"%1\">\r\n"
               "          <ORDER_ITEM_ID> %2 </ORDER_ITEM_ID>\r\n"
               "%3"
               "        </ORDER_ITEM>\r\n")
        .arg(marca, id, conteudo);
}

inline QString pecaClaim(const QString &numero) {
    return QStringLiteral("          <SPAREPART><SPAREPART_NO>%1</SPAREPART_NO></SPAREPART>\r\n").arg(numero);
}

inline QString servicoClaim(const QString &grupo, const QString &ilustracao, const QString &tarefa,
                            const QString &indice, const QString &unidades) {
    return QStringLiteral(
               "          <LABOUR_OPERATION><REPAIR_GROUP>%1</REPAIR_GROUP><ILLUSTRATION_NUMBER>%2"
               "</ILLUSTRATION_NUMBER><TASK>%3</TASK><INDEX>%4</INDEX><TIMEUNITS>%5</TIMEUNITS>"
               "</LABOUR_OPERATION>\r\n")
        .arg(grupo, ilustracao, tarefa, indice, unidades);
}

}  // namespace qxs::collector::testing
