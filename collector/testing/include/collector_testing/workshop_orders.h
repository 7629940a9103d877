#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/connection.h"

// The DMS rows that the workshop-order tests answer from, beside semeiaBase's dealer 12345 on company 1,
// branch 3: its parts suffix "-B" and price policies (labour 87.35 per time unit), service order 12345 of
// contact 900 on a GOL (service model "MS-GOL"), the catalogue's parts and labour, and what the order already
// requested. Dealer 54321 has a row on company 2, branch 1, and nothing else.
namespace qxs::collector::testing {

inline constexpr const char *kDealerSemParametros = "54321";

inline void semeiaOficina(db::Connection &c) {
    c.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('54321', 2, 1)");
    c.execute("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, SUFIXO_PECAS) values (1, 3, '-B')");
    c.execute("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, SUFIXO_PECAS) values (0, 0, '-Z')");
    const char *politica =
        "insert into OFI_POLITICA_PRECO (EMPRESA, REVENDA, POLITICA_PRECO, PRC_PUBLICO) values (?, ?, ?, ?)";
    c.execute(politica, {1, 3, "P2", db::Decimal{5000, 2}});
    c.execute(politica, {1, 3, "P1", db::Decimal{8735, 2}});
    c.execute(politica, {2, 9, "P0", db::Decimal{999, 2}});
    c.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 3, 12345, 900)");
    c.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, MODELO) values (1, 3, 900, 'GOL')");
    c.execute("insert into VEI_MODELO (EMPRESA, MODELO, MODELO_SERVICO) values (1, 'GOL', 'MS-GOL')");
    const char *peca =
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, "
        "PRECO_PUBLICO_ATUAL) values (1, ?, ?, ?)";
    c.execute(peca, {"2001", "4711-B", db::Decimal{1250, 2}});
    c.execute(peca, {"2002", "4712-B", db::Decimal{3000, 2}});
    c.execute(peca, {"2003", "4713-B", db::Decimal{840, 2}});
    c.execute(peca, {"2004", "4714-B", db::Decimal{0, 2}});
    const char *servico =
        "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, MODELO_SERVICO, "
        "VAL_SERVICO_UNITARIO) values (1, ?, ?, ?, ?)";
    c.execute(servico, {"S1", "0123456", "MS-GOL", db::Decimal{10000, 2}});
    c.execute(servico, {"S2", "0999999", "MS-GOL", db::Decimal{4000, 2}});
    c.execute(servico, {"S3", "0123456", "MS-UP", db::Decimal{7700, 2}});
    c.execute(
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, VAL_UNITARIO, VAL_DESCONTO) values (1, 3, 900, 1, 1, '2001', 11, 1)");
    c.execute(
        "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "SERVICO, VAL_UNITARIO, VAL_DESCONTO) values (1, 3, 900, 1, 1, 'S2', 45, 5)");
}

// A WorkshopOrder Calculate request as the automaker writes it, one element a line: `ordem` holds the ORDER's
// attributes (` DEALER="12345"`), `conteudo` its elements and `itens` the ORDER_ITEM elements.
inline QString pedidoCalculo(const QString &ordem, const QString &conteudo, const QString &itens,
                             const QString &dealer = QStringLiteral("12345")) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"Calculate\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"61\">\r\n"
               "      <PARAM NAME=\"DEALER\" VALUE=\"%1\"/>\r\n"
               "      <DATA>\r\n"
               "        <ORDER%2>\r\n"
               "%3"
               "        </ORDER>\r\n"
               "%4"
               "      </DATA>\r\n"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(dealer, ordem, conteudo, itens);
}

// A spare-part item; `extra` goes inside SPAREPART after STOCKS (a PRICE element, say).
inline QString itemPeca(const QString &numero, const QString &quantidade, const QString &extra = {},
                        const QString &atributos = {}) {
    return QStringLiteral(
               "        <ORDER_ITEM%1>\r\n"
               "          <SPAREPART>\r\n"
               "            <SPAREPART_NO>%2</SPAREPART_NO>\r\n"
               "            <STOCKS>%3</STOCKS>\r\n"
               "%4"
               "          </SPAREPART>\r\n"
               "        </ORDER_ITEM>\r\n")
        .arg(atributos, numero, quantidade, extra);
}

// A labour item: its code is the repair group, illustration number, task and index joined.
inline QString itemServico(const QString &grupo, const QString &ilustracao, const QString &tarefa,
                           const QString &indice, const QString &unidades, const QString &atributos = {}) {
    return QStringLiteral(
               "        <ORDER_ITEM%1>\r\n"
               "          <LABOUR_OPERATION>\r\n"
               "            <REPAIR_GROUP>%2</REPAIR_GROUP>\r\n"
               "            <ILLUSTRATION_NUMBER>%3</ILLUSTRATION_NUMBER>\r\n"
               "            <TASK>%4</TASK>\r\n"
               "            <INDEX>%5</INDEX>\r\n"
               "            <TIMEUNITS>%6</TIMEUNITS>\r\n"
               "          </LABOUR_OPERATION>\r\n"
               "        </ORDER_ITEM>\r\n")
        .arg(atributos, grupo, ilustracao, tarefa, indice, unidades);
}

inline QString itemPacote(const QString &id, const QString &atributos = {}) {
    return QStringLiteral(
               "        <ORDER_ITEM%1>\r\n"
               "          <PACKET_INFO>\r\n"
               "            <PACKET_ID>%2</PACKET_ID>\r\n"
               "          </PACKET_INFO>\r\n"
               "        </ORDER_ITEM>\r\n")
        .arg(atributos, id);
}

// The worked example of the calculation: a part at 12.50 in the catalogue, 2 of it, which the order holds
// at 11.00 with a discount of 1.00; and its whole answer as the collector sends it.
inline QString pedidoCalculoExemplo() {
    return pedidoCalculo(
        " COUNTRY_CODE=\"BRA\" REGION=\"S\" DEALER=\"12345\" BRAND_ID=\"V\" OID=\"o-1\"",
        "          <ORDER_NO>I12345</ORDER_NO>\r\n"
        "          <ORDER_TYPE>Repair</ORDER_TYPE>\r\n"
        "          <ORDER_STATUS>Open</ORDER_STATUS>\r\n"
        "          <DATE>2024-05-06</DATE>\r\n"
        "          <SERVICE_ADVISOR>Ana</SERVICE_ADVISOR>\r\n"
        "          <CUSTOMER_REF>C-9</CUSTOMER_REF>\r\n"
        "          <VEHICLE_REF ORIGIN=\"VIN\">9BW</VEHICLE_REF>\r\n",
        itemPeca("4711", "2", "            <PRICE CURRENCY=\"EUR\">1.00</PRICE>\r\n", " OIID=\"1\""));
}

inline QString respostaCalculoExemplo() {
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\"><RESULT><RESPONSE NAME=\"Calculate\" "
        "DTD=\"WorkshopOrder\" "
        "VERSION=\"1.0.0.0\" ID=\"61\"><DATA><ORDER COUNTRY_CODE=\"BRA\" REGION=\"S\" BRAND_ID=\"V\" "
        "DEALER=\"12345\" OID=\"o-1\"><ORDER_NO>I12345</ORDER_NO><ORDER_TYPE>Repair</ORDER_TYPE>"
        "<ORDER_STATUS>Open</ORDER_STATUS><DATE>2024-05-06</DATE>"
        "          <SERVICE_ADVISOR>Ana</SERVICE_ADVISOR>\t\t\t\t\t<CUSTOMER_REF>C-9</CUSTOMER_REF>"
        "          <VEHICLE_REF ORIGIN=\"VIN\">9BW</VEHICLE_REF>          <ORDER_VALUE>"
        "            <AMOUNT CURRENCY=\"BRL\" TYPE=\"GROSS\">21.00</AMOUNT>"
        "            <TAX_AMOUNT CURRENCY=\"BRL\" TAXCODE=\"VAT\">1.00</TAX_AMOUNT>"
        "            <WAGES_AMOUNT CURRENCY=\"BRL\" TYPE=\"GROSS\">0.00</WAGES_AMOUNT>"
        "            <MATERIAL_AMOUNT CURRENCY=\"BRL\" TYPE=\"GROSS\">22.00</MATERIAL_AMOUNT>"
        "          </ORDER_VALUE>        </ORDER>"
        "<ORDER_ITEM OIID=\"1\"><SPAREPART><SPAREPART_NO>4711</SPAREPART_NO><STOCKS>2</STOCKS>"
        "      <PRICE CURRENCY=\"BRL\" DISCOUNT=\"None\" "
        "TYPE=\"GROSS\">22.00</PRICE></SPAREPART></ORDER_ITEM>"
        "</DATA></RESPONSE></RESULT></MESSAGE>");
}

// A Subscription request with its parameters (name, value, name, value…), and its answer.
inline QString pedidoAssinatura(const QString &id, const QStringList &params) {
    QString linhas;
    for (int i = 0; i + 1 < params.size(); i += 2)
        linhas += QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(params[i], params[i + 1]);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"%1\">\r\n"
               "%2"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(id, linhas);
}

inline QString respostaAssinatura(const QString &id) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">  "
           "<RESULT>"
           "    <RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"" +
           id + "\"></RESPONSE>  </RESULT></MESSAGE>";
}

// The subscription columns of every dealer set to 'N'.
inline void limpaAssinaturas(db::Connection &c) {
    c.execute(
        "update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = 'N', ENVIAR_PRAMELBOX = 'N', "
        "ENVIAR_ORDERSERVICEPARTS = 'N'");
}

// "dealer:ORDERSERVICE,PRAMELBOX,ORDERSERVICEPARTS" per row, in dealer order.
inline QString colunasAssinatura(db::Connection &c) {
    QStringList linhas;
    for (const auto &row : c.query("select NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, "
                                   "ENVIAR_ORDERSERVICEPARTS from ZKB_PARAMETRO order by NUMERO_DN")
                               .rows)
        linhas << row[0].toString() + ":" + row[1].toString() + "," + row[2].toString() + "," +
                      row[3].toString();
    return linhas.join(' ');
}

// The subscriptions asked and the columns of every dealer afterwards (from limpaAssinaturas).
struct CasoAssinatura {
    QStringList params;
    const char *depois;
    const char *nome;
};

inline std::vector<CasoAssinatura> casosAssinatura() {
    return {
        {{"DEALER", "12345", "SUBSCRIBER", "Automaker.OrderServiceParts", "SUBJECT", "orders"},
         "12345:N,N,A 54321:N,N,N",
         "subject, no option, a subscriber ending in OrderServiceParts"},
        {{"DEALER", "12345", "SUBSCRIBER", "orderservice", "SUBJECT", "orders"},
         "12345:A,N,N 54321:N,N,N",
         "orderservice in lower case"},
        {{"DEALER", "12345", "SUBSCRIBER", "Pramel", "SUBJECT", "orders"},
         "12345:N,A,N 54321:N,N,N",
         "any other service"},
        {{"DEALER", "12345", "SUBSCRIBER", "OrderService", "SUBJECT", "orders", "OPTION", "cancel"},
         "12345:0,N,N 54321:N,N,N",
         "subject and option: any option cancels"},
        {{"DEALER", "12345", "SUBSCRIBER", "OrderService"},
         "12345:0,N,N 54321:N,N,N",
         "neither subject nor option"},
        {{"SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:A,N,N 54321:A,N,N",
         "no DEALER: every dealer's row"},
        {{"DEALER", "77777", "SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:N,N,N 54321:N,N,N",
         "a dealer without a row: nothing changes"},
        {{"DEALER", "1'--", "SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:N,N,N 54321:N,N,N",
         "a hostile dealer is only a value"},
    };
}

}  // namespace qxs::collector::testing
