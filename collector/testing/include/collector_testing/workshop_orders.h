/*
 * Seeds database rows and builds XML texts for tests of order pricing and of order subscriptions.
 * The pricing side nests strings: the item builders' results go into pedidoCalculo, and
 * casosCalculo pairs the finished requests with fragments expected in the answers. Those expected
 * amounts are worked out from the rows that semeiaOficina inserts, so a seeded price, discount or
 * code can't change without them. The subscription side starts from limpaAssinaturas, sends a
 * pedidoAssinatura request and compares the text of colunasAssinatura with the case's expected
 * state. The builders paste their arguments in as they are, so callers must pass text that is
 * already escaped for XML.
 */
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

// Its row on company 2, branch 1 has no parts suffix and no price policy, so a price of 0.00 in an
// answer shows that this dealer was used instead of 12345.
inline constexpr const char *kDealerSemParametros = "54321";

// Adds only the second dealer's row to ZKB_PARAMETRO; the row of 12345 must already be there,
// since the subscription cases expect both dealers. The other rows hang together by their keys:
// order 12345 leads to contact 900, the contact to model GOL, and the model to MS-GOL, which
// selects the labour rows.
inline void semeiaOficina(db::Connection &c) {
    c.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('54321', 2, 1)");
    c.execute("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, SUFIXO_PECAS) values (1, 3, '-B')");
    // A decoy on company 0, branch 0: no catalogue number ends in "-Z", so a lookup that took this
    // suffix would search for "4711-Z" and miss the part stored as "4711-B".
    c.execute("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, SUFIXO_PECAS) values (0, 0, '-Z')");
    const char *politica =
        "insert into OFI_POLITICA_PRECO (EMPRESA, REVENDA, POLITICA_PRECO, PRC_PUBLICO) values (?, ?, ?, ?)";
    // Decimal takes the digits and then the scale, so {5000, 2} is 50.00. P2 goes in ahead of P1
    // although the expected labour prices use P1's 87.35, which makes a result that depends on
    // insertion order show up as a wrong price.
    c.execute(politica, {1, 3, "P2", db::Decimal{5000, 2}});
    c.execute(politica, {1, 3, "P1", db::Decimal{8735, 2}});
    // Belongs to company 2 but to branch 9, so it must not serve dealer 54321, whose branch is 1;
    // a lookup by company alone would find it.
    c.execute(politica, {2, 9, "P0", db::Decimal{999, 2}});
    c.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 3, 12345, 900)");
    c.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, MODELO) values (1, 3, 900, 'GOL')");
    c.execute("insert into VEI_MODELO (EMPRESA, MODELO, MODELO_SERVICO) values (1, 'GOL', 'MS-GOL')");
    const char *peca =
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, "
        "PRECO_PUBLICO_ATUAL) values (1, ?, ?, ?)";
    // The public number is the number sent in a request plus the dealer's suffix: "4711" is found
    // as "4711-B". The prices are 12.50, 30.00, 8.40 and, for 4714, zero.
    c.execute(peca, {"2001", "4711-B", db::Decimal{1250, 2}});
    c.execute(peca, {"2002", "4712-B", db::Decimal{3000, 2}});
    c.execute(peca, {"2003", "4713-B", db::Decimal{840, 2}});
    c.execute(peca, {"2004", "4714-B", db::Decimal{0, 2}});
    const char *servico =
        "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, MODELO_SERVICO, "
        "VAL_SERVICO_UNITARIO) values (1, ?, ?, ?, ?)";
    // S1 and S3 share the labour code 0123456 and differ in service model and price. On the GOL
    // order, 150 time units must cost 1.5 × 100.00 = 150.00; ignoring the model could pick S3 and
    // give 115.50.
    c.execute(servico, {"S1", "0123456", "MS-GOL", db::Decimal{10000, 2}});
    c.execute(servico, {"S2", "0999999", "MS-GOL", db::Decimal{4000, 2}});
    c.execute(servico, {"S3", "0123456", "MS-UP", db::Decimal{7700, 2}});
    // The unit price 11 differs on purpose from the catalogue's 12.50, so an answer tells its
    // source: two pieces cost 22.00 from the order and 25.00 from the catalogue. The discount of 1
    // counts once for the line, not per piece, as the worked example's 21.00 shows.
    c.execute(
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, VAL_UNITARIO, VAL_DESCONTO) values (1, 3, 900, 1, 1, '2001', 11, 1)");
    // Again apart from the catalogue: 200 time units of S2 cost 2 × 45 = 90.00 here, against 80.00
    // at the catalogue's 40.00. The discount of 5 appears as TAX_AMOUNT 5.00 in the labour case.
    c.execute(
        "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "SERVICO, VAL_UNITARIO, VAL_DESCONTO) values (1, 3, 900, 1, 1, 'S2', 45, 5)");
}

// A WorkshopOrder Calculate request as the automaker writes it, one element a line: `ordem` holds the ORDER's
// attributes (` DEALER="12345"`), `conteudo` its elements and `itens` the ORDER_ITEM elements.
inline QString pedidoCalculo(const QString &ordem, const QString &conteudo, const QString &itens,
                             const QString &dealer = QStringLiteral("12345")) {
    // `ordem` lands directly behind "<ORDER", so it must start with a space unless it is empty.
    // The dealer can appear twice, in the PARAM and among the ORDER's attributes, and the cases
    // use this to check which one wins. The single arg call with several strings fills the markers
    // in one pass, so a "%1" inside a value stays as it is; chained calls would replace it.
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
    // `atributos` needs its own leading space, as in " OIID=\"1\"". The quantity is text and not a
    // number so that cases can send "0,5" or "abc". The markers follow the order of the XML, which
    // differs from the parameter order: attributes come first in arg although they are the last
    // parameter.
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

// A labour item: its code is the repair group, illustration number, task and index joined; `extra` goes
// inside LABOUR_OPERATION after TIMEUNITS (an INVOICE_TEXT, say).
inline QString itemServico(const QString &grupo, const QString &ilustracao, const QString &tarefa,
                           const QString &indice, const QString &unidades, const QString &atributos = {},
                           const QString &extra = {}) {
    // For example "01", "23", "45" and "6" form 0123456, the code of S1 and S3. Units count in
    // hundredths of the price, so 150 means 1.5 times, but the expected answers price a value of 1
    // as one whole unit: 87.35, not 0.87.
    return QStringLiteral(
               "        <ORDER_ITEM%1>\r\n"
               "          <LABOUR_OPERATION>\r\n"
               "            <REPAIR_GROUP>%2</REPAIR_GROUP>\r\n"
               "            <ILLUSTRATION_NUMBER>%3</ILLUSTRATION_NUMBER>\r\n"
               "            <TASK>%4</TASK>\r\n"
               "            <INDEX>%5</INDEX>\r\n"
               "            <TIMEUNITS>%6</TIMEUNITS>\r\n"
               "%7"
               "          </LABOUR_OPERATION>\r\n"
               "        </ORDER_ITEM>\r\n")
        .arg(atributos, grupo, ilustracao, tarefa, indice, unidades, extra);
}

// A packet item; `extra` goes inside PACKET_INFO after PACKET_ID.
inline QString itemPacote(const QString &id, const QString &atributos = {}, const QString &extra = {}) {
    // Members are tied to a packet by the PACKET_REF attribute, which goes into `atributos` with a
    // leading space, and not by PACKET_ID. A packet without that attribute collects the items that
    // have none either.
    return QStringLiteral(
               "        <ORDER_ITEM%1>\r\n"
               "          <PACKET_INFO>\r\n"
               "            <PACKET_ID>%2</PACKET_ID>\r\n"
               "%3"
               "          </PACKET_INFO>\r\n"
               "        </ORDER_ITEM>\r\n")
        .arg(atributos, id, extra);
}

// The worked example of the calculation: a part at 12.50 in the catalogue, 2 of it, which the order holds
// at 11.00 with a discount of 1.00; and its whole answer as the collector sends it.
inline QString pedidoCalculoExemplo() {
    // The price sent, 1.00 in EUR, matches neither the order nor the catalogue, so the 22.00 in
    // BRL of the answer can't have been copied from the request. The "I" before the order number
    // must not keep order 12345 from being found.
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
    // The material is 2 × 11.00 = 22.00 before the discount, the 1.00 of discount is reported as
    // TAX_AMOUNT, and the gross amount is 22.00 − 1.00 = 21.00. The runs of blanks and tabs
    // between elements, and the line break after the XML declaration, belong to the expected text;
    // tidying them changes the answer that is expected. BRAND_ID also stands before DEALER here,
    // unlike in the request.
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
// PARAM lines of a request: name, value, name, value…
inline QString linhasParam(const QStringList &params) {
    QString linhas;
    // The test on i + 1 drops a last name that has no value and yields an empty string for an
    // empty list, so no index runs past the end.
    for (int i = 0; i + 1 < params.size(); i += 2)
        linhas += QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(params[i], params[i + 1]);
    return linhas;
}

inline QString pedidoAssinatura(const QString &id, const QStringList &params) {
    const QString linhas = linhasParam(params);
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
    // Only the request's ID varies, so pass the same `id` as to pedidoAssinatura. The blanks
    // between the elements are part of the expected text.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">  "
           "<RESULT>"
           "    <RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"" +
           id + "\"></RESPONSE>  </RESULT></MESSAGE>";
}

// The subscription columns of every dealer set to 'N'.
inline void limpaAssinaturas(db::Connection &c) {
    // Has no where clause, so the rows of both dealers are reset. Starting from 'N' keeps an
    // untouched column apart from the 'A' and '0' that requests leave behind.
    c.execute(
        "update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = 'N', ENVIAR_PRAMELBOX = 'N', "
        "ENVIAR_ORDERSERVICEPARTS = 'N'");
}

// "dealer:ORDERSERVICE,PRAMELBOX,ORDERSERVICEPARTS" per row, in dealer order.
inline QString colunasAssinatura(db::Connection &c) {
    // The order by makes the text comparable with CasoAssinatura::depois, since without it the
    // database may return the rows in another sequence. Rows are joined by one blank, as in
    // "12345:N,N,A 54321:N,N,N".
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
    // A flat list of name, value, name, value for pedidoAssinatura; keep the count even, or
    // linhasParam leaves out the last name.
    QStringList params;
    // Must match the format of colunasAssinatura exactly and list the dealers that should stay
    // unchanged too, which catches an update that reaches too many rows.
    const char *depois;
    const char *nome;
};

// The subscriber selects the column: an ending of OrderServiceParts the third, orderservice in
// either case the first, another name the second. The value is 'A' for a subject without an option
// and '0' otherwise, so leaving out both also cancels. The parts name contains "OrderService" as
// well, and its case checks that the first column stays 'N'.
inline std::vector<CasoAssinatura> casosAssinatura() {
    // Each case assumes the columns were reset just before it: the first one leaves 'A' in the
    // third column of 12345, where the second expects 'N'.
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

// The edge cases of the calculation: a request, and the parts that its answer holds and does not hold.
struct CasoCalculo {
    const char *nome;
    QString pedido;
    // Fragments of the answer, blanks included, so they need the exact spacing between elements
    // wherever they span more than one.
    QStringList contem;
    // Empty by default, so a case can end after `contem`; it serves to show that elements absent
    // from the request aren't invented in the answer.
    QStringList naoContem = {};
};

// The amount is that of the whole line, quantity included: two pieces at 12.50 are written as
// 25.00. The DISCOUNT attribute sets a part's price apart from the one in precoServico.
inline QString precoPeca(const char *valor) {
    return QStringLiteral("<PRICE CURRENCY=\"BRL\" DISCOUNT=\"None\" TYPE=\"GROSS\">%1</PRICE>").arg(valor);
}
// Packets carry this form too, so the packet case uses it for their sums even when the members are
// parts.
inline QString precoServico(const char *valor) {
    return QStringLiteral("<PRICE CURRENCY=\"BRL\" TYPE=\"GROSS\">%1</PRICE>").arg(valor);
}
// Starts at the ">" that closes the opening tag, so the attributes don't matter. The "</" directly
// before the name keeps AMOUNT from matching TAX_AMOUNT or WAGES_AMOUNT.
inline QString total(const char *tag, const char *valor) {
    return QStringLiteral(">%2</%1>").arg(tag, valor);
}
// The number is text so that cases can send "i12345" and "12345X", which must both lead to order
// 12345.
inline QString ordem(const char *orderNo) {
    return QStringLiteral("          <ORDER_NO>%1</ORDER_NO>\r\n").arg(orderNo);
}
// The leading space is needed because pedidoCalculo puts this directly behind "<ORDER".
inline const QString kAtributoDealer = " DEALER=\"12345\"";
// The 1 is a placeholder that the calculated price replaces. Its presence matters: a part sent
// without PRICE gets SPAREPART_CATEGORY and SPAREPART_GROUP added after the price, which would
// break fragments that expect "</SPAREPART>" right behind it.
inline const QString kElementoPreco = "            <PRICE>1</PRICE>\r\n";

// Order 55555 isn't seeded, so its cases fall back to catalogue and policy prices, while 12345
// brings in the order's own prices and service model. A part that appears twice is priced only at
// its first item: 2 pieces give 22.00, the 3 of the second item give 0.00, and the material total
// stays 22.00.
inline std::vector<CasoCalculo> casosCalculo() {
    // Lines are rounded before they are added: 150, 1 and 2 units at 87.35 give 131.03 (from
    // 131.025), 87.35 and 1.75 (from 1.747), in total 220.13, where adding first would give
    // 220.12. In the packet case K1 sums 25.00 + 87.35 = 112.35 and K0 takes the 8.40 of the item
    // without a reference; the amount of 120.75 counts these members once and not the packets
    // again.
    return {
        {"I12345: the order's price",
         pedidoCalculo(kAtributoDealer, ordem("I12345"), itemPeca("4711", "2", kElementoPreco)),
         {precoPeca("22.00")}},
        {"i12345",
         pedidoCalculo(kAtributoDealer, ordem("i12345"), itemPeca("4711", "2", kElementoPreco)),
         {precoPeca("22.00")}},
        {"12345X",
         pedidoCalculo(kAtributoDealer, ordem("12345X"), itemPeca("4711", "2", kElementoPreco)),
         {precoPeca("22.00")}},
        {"no service order: the catalogue, and labour at the policy's price",
         pedidoCalculo(kAtributoDealer, ordem("55555"),
                       itemPeca("4711", "2", kElementoPreco) + itemServico("01", "23", "45", "6", "150")),
         {precoPeca("25.00"), precoServico("131.03"), total("AMOUNT", "156.03"),
          total("TAX_AMOUNT", "0.00")}},
        {"the service model prices labour from the catalogue, the order's own labour wins",
         pedidoCalculo(kAtributoDealer, ordem("12345"),
                       itemServico("01", "23", "45", "6", "150") + itemServico("09", "99", "99", "9", "200")),
         {precoServico("150.00"), precoServico("90.00"), total("WAGES_AMOUNT", "240.00"),
          total("TAX_AMOUNT", "5.00"), total("AMOUNT", "235.00")}},
        {"the ORDER's DEALER wins over the parameter",
         pedidoCalculo(kAtributoDealer, ordem("12345"), itemPeca("4712", "1", kElementoPreco), kDealerSemParametros),
         {precoPeca("30.00")}},
        {"without the ORDER's DEALER the parameter's dealer (no policy, no suffix)",
         pedidoCalculo("", ordem("12345"), itemPeca("4712", "1", kElementoPreco), kDealerSemParametros),
         {precoPeca("0.00"), "<ORDER><ORDER_NO>12345</ORDER_NO>"}},
        {"absent advisor and references are present and empty",
         pedidoCalculo(kAtributoDealer, ordem("12345"), ""),
         {"<SERVICE_ADVISOR></SERVICE_ADVISOR>\t\t\t\t\t<CUSTOMER_REF></CUSTOMER_REF>",
          "<VEHICLE_REF ORIGIN=\"\"></VEHICLE_REF>", "<ORDER_STATUS>New</ORDER_STATUS>",
          "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">", "VERSION=\"1.0.0.0\" ID=\"61\""},
         {"<ORDER_TYPE>", "<DATE>", "COUNTRY_CODE="}},
        {"empty references",
         pedidoCalculo(kAtributoDealer,
                       ordem("12345") +
                           "          <SERVICE_ADVISOR/>\r\n          <CUSTOMER_REF></CUSTOMER_REF>\r\n"
                           "          <VEHICLE_REF ORIGIN=\"\"/>\r\n          <ORDER_STATUS/>\r\n",
                       ""),
         {"<SERVICE_ADVISOR></SERVICE_ADVISOR>", "<VEHICLE_REF ORIGIN=\"\"></VEHICLE_REF>",
          "<ORDER_STATUS>New</ORDER_STATUS>"}},
        {"two items with one part: the second answers 0.00",
         pedidoCalculo(
             kAtributoDealer, ordem("12345"),
             itemPeca("4711", "2", kElementoPreco, " OIID=\"a\"") + itemPeca("4711", "3", kElementoPreco, " OIID=\"b\"")),
         {precoPeca("22.00") + "</SPAREPART></ORDER_ITEM><ORDER_ITEM OIID=\"b\">", precoPeca("0.00"),
          total("MATERIAL_AMOUNT", "22.00")}},
        {"time units 150, 1 and 2 at the policy's 87.35",
         pedidoCalculo(kAtributoDealer, ordem("55555"),
                       itemServico("01", "23", "45", "6", "150") + itemServico("01", "23", "45", "7", "1") +
                           itemServico("01", "23", "45", "8", "2")),
         {precoServico("131.03"), precoServico("87.35"), precoServico("1.75"),
          total("WAGES_AMOUNT", "220.13")}},
        {"a decimal quantity written with a point or a comma",
         pedidoCalculo(kAtributoDealer, ordem("55555"),
                       itemPeca("4713", "1.5", kElementoPreco) + itemPeca("4712", "0,5", kElementoPreco)),
         {precoPeca("12.60"), precoPeca("15.00")}},
        {"a part without PRICE gets the price, its category and group",
         pedidoCalculo(kAtributoDealer, ordem("55555"), itemPeca("4713", "1")),
         {"<STOCKS>1</STOCKS>      " + precoPeca("8.40") +
          "      <SPAREPART_CATEGORY>VA</SPAREPART_CATEGORY>      <SPAREPART_GROUP>8</SPAREPART_GROUP>    "
          "</SPAREPART>"}},
        {"packets take the sums of their members, absent references included; packets add nothing to the "
         "sums",
         pedidoCalculo(kAtributoDealer, ordem("55555"),
                       itemPacote("K1", " PACKET_REF=\"K1\"") + itemPacote("K0") +
                           itemPeca("4711", "2", kElementoPreco, " PACKET_REF=\"K1\"") +
                           itemServico("01", "23", "45", "6", "100", " PACKET_REF=\"K1\"") +
                           itemPeca("4713", "1", kElementoPreco)),
         {"<PACKET_ID>K1</PACKET_ID>        " + precoServico("112.35") + "      </PACKET_INFO>",
          "<PACKET_ID>K0</PACKET_ID>        " + precoServico("8.40") + "      </PACKET_INFO>",
          total("AMOUNT", "120.75")}},
        {"an item without codes is copied as it came",
         pedidoCalculo(kAtributoDealer, ordem("12345"),
                       "        <ORDER_ITEM OIID=\"n\"><NOTE LANG=\"pt\">x</NOTE></ORDER_ITEM>\r\n"),
         {"</ORDER><ORDER_ITEM OIID=\"n\"><NOTE LANG=\"pt\">x</NOTE></ORDER_ITEM></DATA>"}},
        {"STOCKS that is no number prices 0.00",
         pedidoCalculo(kAtributoDealer, ordem("12345"), itemPeca("4712", "abc", kElementoPreco)),
         {precoPeca("0.00")}},
        {"values holding & and < come back escaped",
         pedidoCalculo(kAtributoDealer,
                       ordem("12345") +
                           "          <SERVICE_ADVISOR>A &amp; B &lt;C&gt;</SERVICE_ADVISOR>\r\n"
                           "          <VEHICLE_REF ORIGIN=\"&quot;&lt;x\">V&amp;W</VEHICLE_REF>\r\n",
                       itemPeca("47&amp;11", "1", kElementoPreco)),
         {"<SERVICE_ADVISOR>A &amp; B &lt;C&gt;</SERVICE_ADVISOR>",
          "<VEHICLE_REF ORIGIN=\"&quot;&lt;x\">V&amp;W<", "<SPAREPART_NO>47&amp;11</SPAREPART_NO>"}},
    };
}

}  // namespace qxs::collector::testing
