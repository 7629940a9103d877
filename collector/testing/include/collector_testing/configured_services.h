#pragma once

#include <QString>
#include <QStringList>

#include "collector_testing/collector_requests.h"
#include "common/layout_document.h"
#include "db/connection.h"

// Service layout documents written as the layout editor stores them (common::MontaConfiguracao), and the
// DMS rows they answer from: for the collector's tests and its benchmark.
namespace qxs::collector::testing {

// Configures a method of ShopData as type "C" with the document.
inline void configuraServico(db::Connection &c, const QString &metodo, const QString &documento) {
    c.execute("delete from QXS_CONFIG_OUVEX where NOME_METODO = ?", {metodo});
    c.execute("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, VERSAO, TIPO_CONFIG, CONFIGURACAO) "
              "values ('ShopData', ?, '1.0.0.0', 'C', ?)",
              {metodo, documento});
}

// An element of the output tree; its order among its siblings is its ID.
inline common::NoSaida elemento(int id, int pai, const QString &nome, const QString &valor = {},
                                const QList<common::AtributoNo> &atributos = {}, const QString &seNulo = {},
                                const QString &obrigatorio = QStringLiteral("S")) {
    return {id, pai, id, nome, valor, 0, obrigatorio, seNulo, atributos, {}};
}
// A group (a loop over the rows of the command of its name).
inline common::NoSaida grupo(int id, int pai, const QString &nome, const QStringList &colunas) {
    return {id, pai, id, nome, {}, 1, QStringLiteral("N"), {}, {}, colunas};
}
inline common::VariavelEntrada entrada(int ordem, const QString &nome, const QString &caminho,
                                       const QString &atributo = {}, bool multipla = false) {
    return {ordem, nome, caminho, {}, atributo, ordem, multipla ? QStringLiteral("S") : QStringLiteral("N")};
}
// The input of a request PARAM's VALUE.
inline common::VariavelEntrada parametro(int ordem, const QString &nome, const QString &param,
                                         bool multipla = false) {
    return entrada(ordem, nome, QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"%1\"]").arg(param),
                   QStringLiteral("VALUE"), multipla);
}

// The answer's envelope: MESSAGE (1), RESULT (2), RESPONSE (3, NAME and ID of the request), DATA (4).
inline QList<common::NoSaida> envelopeResposta(const QString &metodo) {
    return {elemento(1, 0, QStringLiteral("MESSAGE"), {}, {{"DTD", "XMLMSG"}, {"VERSION", "1.4.0.0"}}),
            elemento(2, 1, QStringLiteral("RESULT")),
            elemento(3, 2, QStringLiteral("RESPONSE"), {}, {{"NAME", metodo}, {"ID", "<IN>ID</IN>"}}),
            elemento(4, 3, QStringLiteral("DATA"))};
}
inline common::VariavelEntrada entradaId() {
    return entrada(0, QStringLiteral("ID"), QStringLiteral("//MESSAGE/COMMAND/REQUEST"), QStringLiteral("ID"));
}

// A GetEntry-style look-up: one order by a single input, a nested loop whose command reads the main row's
// number, date and decimal, a value-if-null, an optional element, an optional subtree and the constants.
inline common::LayoutDocument documentoOrdem() {
    common::LayoutDocument d;
    d.entradas = {entradaId(), parametro(1, "OS", "ORDER_NO")};
    d.comandos = {
        {1, "PRINCIPAL",
         "select O.NRO_OS, O.DTA_EMISSAO, O.KILOMETRAGEM, cast(12.5 as numeric(15,2)) VALOR\n"
         "from OFI_ORDEM_SERVICO O where O.EMPRESA = 1 and O.NRO_OS = <IN>OS</IN>"},
        {2, "ITENS",
         "select I.ITEM_ESTOQUE, I.DES_ITEM from PEC_ITEM_ESTOQUE I\n"
         "where I.PRECO_PUBLICO_ATUAL = <#PRINCIPAL|S:VALOR#>\n"
         "and exists (select 1 from OFI_ORDEM_SERVICO X where X.DTA_EMISSAO = <#PRINCIPAL|S:DTA_EMISSAO#>\n"
         "and X.NRO_OS = <#PRINCIPAL|S:NRO_OS#>) order by I.ITEM_ESTOQUE"}};
    d.nos = envelopeResposta("GetEntry");
    d.nos += {grupo(5, 4, "PRINCIPAL", {"NRO_OS", "DTA_EMISSAO", "VALOR"}),
              elemento(6, 5, "ORDER", {}, {{"NO", "<OU>NRO_OS</OU>"}}),
              elemento(7, 6, "DATE", "<OU>DTA_EMISSAO</OU>"),
              elemento(8, 6, "MILEAGE", "<OU>KILOMETRAGEM</OU>", {}, "0"),
              elemento(9, 6, "NOTE", "<OU>KILOMETRAGEM</OU>", {}, {}, "N"),
              elemento(10, 6, "AMOUNT", "<OU>VALOR</OU>", {{"CURRENCY", "<DF>VAR_CURRENCY</DF>"}}),
              grupo(11, 6, "ITENS", {"ITEM_ESTOQUE"}),
              elemento(12, 11, "ITEM", "<OU>DES_ITEM</OU>", {{"CODE", "<OU>ITEM_ESTOQUE</OU>"}}),
              elemento(13, 6, "LANG", "<DF>VAR_LANG</DF>"),
              // Optional with a subtree: left out with its children while the mileage is blank.
              elemento(14, 6, "SERVICE", "<OU>KILOMETRAGEM</OU>", {}, {}, "N"),
              elemento(15, 14, "KIND", "revision")};
    return d;
}

// GetStockInformation: one RESULT row per part asked for (a multiple input), the part's stock (a nested
// loop by the main row's item) and a user function over its description.
inline common::LayoutDocument documentoEstoque() {
    common::LayoutDocument d;
    d.entradas = {entradaId(), parametro(1, "PECA", "SPAREPART_NO", true)};
    d.comandos = {{1, "PRINCIPAL",
                   "select I.ITEM_ESTOQUE_PUB CHAVE, I.ITEM_ESTOQUE, I.DES_ITEM, I.GRUPO ITEM_ESTOQUE_SUBSTITUTO\n"
                   "from PEC_ITEM_ESTOQUE I where I.EMPRESA = 1 and I.ITEM_ESTOQUE_PUB = '<IN>PECA</IN>'"},
                  {2, "SALDO",
                   "select QTD_CONTABIL - QTD_ALOCADA DISPONIVEL from PEC_ITEM_ESTOQUE\n"
                   "where EMPRESA = 1 and ITEM_ESTOQUE = <#PRINCIPAL|S:ITEM_ESTOQUE#>"}};
    d.nos = envelopeResposta(QStringLiteral("GetStockInformation"));
    d.nos += {grupo(5, 4, "PRINCIPAL", {"ITEM_ESTOQUE"}),
              elemento(6, 5, "SPAREPART", {}, {{"NO", "<OU>CHAVE</OU>"}}),
              elemento(7, 6, "DESCRIPTION", "<FT>Maiusculas[<OU>DES_ITEM</OU>]</FT>"),
              grupo(8, 6, "SALDO", {"DISPONIVEL"}),
              elemento(9, 8, "AVAILABLE", "<OU>DISPONIVEL</OU>", {}, "0")};
    d.funcoes = {{1, "Maiusculas(S: String): String;",
                  "function Maiusculas(S: String): String;\nbegin\n  Result := UpperCase(S);\nend;"}};
    return d;
}

// documentoEstoque for the request's dealer only: no part is answered for a dealer without a ZKB_PARAMETRO row
// or a request without DEALER.
inline common::LayoutDocument documentoEstoqueDoDealer() {
    common::LayoutDocument d = documentoEstoque();
    d.entradas << parametro(2, "DN", "DEALER");
    d.comandos[0].comando += "\nand exists (select 1 from ZKB_PARAMETRO Z where Z.NUMERO_DN = '<IN>DN</IN>')";
    return d;
}

// The parts of documentoEstoque: P1 and P2 (P2 replaced by P2N), each with a stock.
inline void semeiaEstoque(db::Connection &c) {
    const char *item =
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM, GRUPO, QTD_CONTABIL, "
        "QTD_ALOCADA, PRECO_PUBLICO_ATUAL) values (1, ?, ?, ?, ?, ?, 0, 12.5)";
    c.execute(item, {"1001", "P1", "Filtro de óleo", db::Value(), 7});
    c.execute(item, {"1002", "P2", "Vela", "P2N", 3});
}

// A GetStockInformation request for parts.
inline QString pedidoEstoque(const QString &id, const QStringList &pecas) {
    QString params;
    for (const QString &p : pecas)
        params += QStringLiteral("      <PARAM NAME=\"SPAREPART_NO\" VALUE=\"%1\"/>\r\n").arg(p);
    return pedidoXml(QStringLiteral("ShopData"), QStringLiteral("GetStockInformation"), id, QStringLiteral("12345"),
                     params);
}

// GetStockInformation requests that documentoEstoqueDoDealer answers without any part: all parts unknown, a
// dealer without parameters, no DEALER; with the number of DMS1114W warnings each gets.
struct PedidoEstoqueSemPecas {
    const char *nome;
    QString pedido;
    int avisos;
};
inline QList<PedidoEstoqueSemPecas> pedidosEstoqueSemPecas(const QString &id) {
    QString semDealer = pedidoEstoque(id, {QStringLiteral("P1"), QStringLiteral("P2")});
    semDealer.remove(QStringLiteral("      <PARAM NAME=\"DEALER\" VALUE=\"12345\"/>\r\n"));
    return {{"all parts unknown", pedidoEstoque(id, {QStringLiteral("PX"), QStringLiteral("PY")}), 2},
            {"a dealer without parameters",
             pedidoEstoque(id, {QStringLiteral("P1")}).replace(QStringLiteral("12345"), QStringLiteral("99999")), 1},
            {"no DEALER", semDealer, 2}};
}

}  // namespace qxs::collector::testing
