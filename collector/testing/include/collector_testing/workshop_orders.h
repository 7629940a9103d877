#pragma once

#include <QString>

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
    c.execute(peca, {"1001", "4711-B", db::Decimal{1250, 2}});
    c.execute(peca, {"1002", "4712-B", db::Decimal{3000, 2}});
    c.execute(peca, {"1003", "4713-B", db::Decimal{840, 2}});
    c.execute(peca, {"1004", "4714-B", db::Decimal{0, 2}});
    const char *servico =
        "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, MODELO_SERVICO, "
        "VAL_SERVICO_UNITARIO) values (1, ?, ?, ?, ?)";
    c.execute(servico, {"S1", "0123456", "MS-GOL", db::Decimal{10000, 2}});
    c.execute(servico, {"S2", "0999999", "MS-GOL", db::Decimal{4000, 2}});
    c.execute(servico, {"S3", "0123456", "MS-UP", db::Decimal{7700, 2}});
    c.execute(
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, VAL_UNITARIO, VAL_DESCONTO) values (1, 3, 900, 1, 1, '1001', 11, 1)");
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

}  // namespace qxs::collector::testing
