#pragma once

#include <QString>
#include <QStringList>

#include "collector_testing/collector_requests.h"
#include "common/layout_document.h"
#include "db/connection.h"

// Service layout documents written as the layout editor stores them (common::MontaConfiguracao), and the
// DMS rows they answer from: for the collector's tests and its benchmark.
namespace qxs::collector::testing {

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

}  // namespace qxs::collector::testing
