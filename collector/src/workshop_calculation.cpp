// Calculate: a read-only pricing of a workshop order from the DMS catalogue and from what its service order
// already holds.
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "collector/data_module.h"
#include "collector/workshop_calculation.h"
#include "collector/workshop_numbers.h"
#include "collector/workshop_order_binding.h"
#include "collector/workshop_order_module.h"
#include "common/string_routines.h"
#include "common/xml_reply.h"
#include "workshop_answer_text.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

// ":PREFIXO0, :PREFIXO1, …" with one bound value per code.
QString lista(const QStringList &codigos, const QString &prefixo, db::Params &params) {
    // Codes A and B with the prefix PECA give ":PECA0, :PECA1" and bind PECA0 = A and PECA1 = B,
    // so the codes themselves stay out of the SQL text. An empty list would leave "in ()" in the
    // statement, which is why ConsultaCatalogo calls this for non-empty lists only.
    QStringList marcas;
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        const QString nome = prefixo + QString::number(i);
        marcas << QLatin1Char(':') + nome;
        params.set(nome, codigos[i]);
    }
    return marcas.join(QStringLiteral(", "));
}

// The currency is itself a marker, filled in the last replacement of Calculate. This constant has
// to stay above the price fragments that use it, since objects of one file are initialised in the
// order of their definition.
const QString kMoeda = QStringLiteral("CURRENCY=\"<DF>VAR_CURRENCY</DF>\"");

// The end of ORDER in the answer: the references of the request and the order's amounts.
QString fragmentoOrdem() {
    // This text replaces "</ORDER>", so it must end with that tag again. The amounts stay markers
    // here because the items are priced later, after the order's part of the answer has been
    // written.
    return fragmentoReferencias() + blanks(10) + QStringLiteral("<ORDER_VALUE>") + blanks(12) +
           QStringLiteral("<AMOUNT ") + kMoeda +
           QStringLiteral(" TYPE=\"GROSS\"><OU>AMOUNT_CURRENCY</OU></AMOUNT>") + blanks(12) +
           QStringLiteral("<TAX_AMOUNT ") + kMoeda +
           QStringLiteral(" TAXCODE=\"VAT\"><OU>TAX_AMOUNT</OU></TAX_AMOUNT>") + blanks(12) +
           QStringLiteral("<WAGES_AMOUNT ") + kMoeda +
           QStringLiteral(" TYPE=\"GROSS\"><OU>WAGES_AMOUNT</OU></WAGES_AMOUNT>") + blanks(12) +
           QStringLiteral("<MATERIAL_AMOUNT ") + kMoeda +
           QStringLiteral(" TYPE=\"GROSS\"><OU>MATERIAL_AMOUNT</OU></MATERIAL_AMOUNT>") + blanks(10) +
           QStringLiteral("</ORDER_VALUE>") + blanks(8) + QStringLiteral("</ORDER>");
}

// Stands in for a PRICE element that the request already has, so it closes nothing but itself.
const QString kPrecoPeca = blanks(6) + QStringLiteral("<PRICE ") + kMoeda +
                           QStringLiteral(" DISCOUNT=\"None\" TYPE=\"GROSS\"><OU>VAL_SPAREPART</OU></PRICE>");
// For a part without PRICE: it takes the place of "</SPAREPART>" and therefore has to write that
// tag back at its end.
const QString kPecaSemPreco =
    kPrecoPeca + blanks(6) + QStringLiteral("<SPAREPART_CATEGORY>VA</SPAREPART_CATEGORY>") + blanks(6) +
    QStringLiteral("<SPAREPART_GROUP>8</SPAREPART_GROUP>") + blanks(4) + QStringLiteral("</SPAREPART>");
// Also replaces a closing tag and restores it, as kPrecoPacote does for the package.
const QString kPrecoServico = blanks(8) + QStringLiteral("<PRICE ") + kMoeda +
                              QStringLiteral(" TYPE=\"GROSS\"><OU>VAL_LABOUR</OU></PRICE>") + blanks(6) +
                              QStringLiteral("</LABOUR_OPERATION>");
const QString kPrecoPacote = blanks(8) + QStringLiteral("<PRICE ") + kMoeda +
                             QStringLiteral(" TYPE=\"GROSS\"><OU>VAL_PACKET</OU></PRICE>") + blanks(6) +
                             QStringLiteral("</PACKET_INFO>");

// The order of the request in the DMS.
struct ContextoOrdem {
    QString dealer;
    // Appended to a part's code for the database lookup; the answer keeps the code as the request
    // wrote it.
    QString sufixo;
    // Both branch keys stay -1 when no price policy is found for the dealer, and the later queries
    // then run with -1.
    qint64 empresa = -1;
    qint64 revenda = -1;
    db::Decimal precoMaoDeObra;
    qint64 numeroOrdem = 0;
    // Empty when the order or its model is not found; ConsultaCatalogo then leaves labour out.
    QString modeloServico;
    // The key of the requested items in ConsultaOrdem. BuscaContextoOrdem falls back to the order
    // number when it finds no contact.
    qint64 contato = 0;
};

// One item of the request.
struct TOrderItem {
    QString Codigo;
    QString Tipo;  // "P" spare part, "S" labour operation, "K" labour packet
    // PACKET_REF, the link between a package and its parts and labour; empty when the attribute is
    // missing.
    QString Ref;
    // The item as it will stand in the answer: first the request's XML with price markers put in,
    // then with the amounts.
    QString Xml;
    db::Decimal Quantidade;
    db::Decimal ValorUnitario;
    db::Decimal ValorTotal;
    // Taken from the priced row as it is, not multiplied by the quantity and not deducted from
    // ValorTotal.
    db::Decimal ValorDesconto;
    // The request's PRICE element with its tags, kept as the search text for its own replacement.
    QString LinhaPreco;
};

// valor is the sum of maoDeObra and material before discounts. Packages are not added, as their
// totals repeat those of their members.
struct Somas {
    db::Decimal valor, descontos, maoDeObra, material;
};

// The order number: ORDER_NO without its letters E, I, G, R and X; the pricing needs the order's contact.
qint64 numeroOrdem(const QString &orderNo) {
    // The letters go wherever they stand, in either case: "123E" gives 123. Another letter stays
    // and makes LeNumeroOrdem throw, so "12B" is refused; the untouched orderNo is passed along
    // for the error message.
    static const QRegularExpression letras(QStringLiteral("[EIGRX]"),
                                           QRegularExpression::CaseInsensitiveOption);
    return LeNumeroOrdem(QString(orderNo).remove(letras).trimmed(), orderNo);
}

// Works in two steps that cannot be swapped: the dealer's price policy yields the branch keys and
// the labour price, and those keys then find the order's contact and service model.
void BuscaContextoOrdem(DataModule &modulo, ContextoOrdem &c) {
    // A dealer longer than its column has no price policy.
    const db::ResultSet politica =
        !cabeComoDealer(c.dealer)
            ? db::ResultSet()
            : modulo.Consulta(QStringLiteral("select P.EMPRESA, P.REVENDA, P.PRC_PUBLICO "
                                             "from OFI_POLITICA_PRECO P, ZKB_PARAMETRO Z "
                                             "where P.EMPRESA = Z.EMPRESA and P.REVENDA = Z.REVENDA "
                                             "and Z.NUMERO_DN = :NUMERO_DN order by P.POLITICA_PRECO"),
                              db::Params().set(QStringLiteral("NUMERO_DN"), c.dealer));
    // A branch can have several policies; the order by POLITICA_PRECO makes the first row the one
    // that counts.
    if (!politica.rows.empty()) {
        c.empresa = politica.rows[0][0].toInt();
        c.revenda = politica.rows[0][1].toInt();
        c.precoMaoDeObra = politica.rows[0][2].toDecimal();
    }
    const db::ResultSet ordem = modulo.Consulta(
        QStringLiteral("select A.CONTATO, M.MODELO_SERVICO from OFI_ORDEM_SERVICO O "
                       "inner join OFI_ATENDIMENTO A on A.EMPRESA = O.EMPRESA and A.REVENDA = O.REVENDA "
                       "and A.CONTATO = O.CONTATO "
                       "left join VEI_MODELO M on M.EMPRESA = A.EMPRESA and M.MODELO = A.MODELO "
                       "where O.EMPRESA = :EMPRESA and O.REVENDA = :REVENDA and O.NRO_OS = :NRO_OS"),
        db::Params()
            .set(QStringLiteral("EMPRESA"), c.empresa)
            .set(QStringLiteral("REVENDA"), c.revenda)
            .set(QStringLiteral("NRO_OS"), c.numeroOrdem));
    // Set before the row is looked at, so an order that is not found, or has a null contact, is
    // priced with its own number as contact.
    c.contato = c.numeroOrdem;
    if (!ordem.rows.empty() && !ordem.rows[0][0].isNull()) {
        c.contato = ordem.rows[0][0].toInt();
        // The model comes through a left join, so an attendance whose model is unknown still
        // supplies its contact.
        c.modeloServico = ordem.rows[0][1].toString();
    }
}

// Adds a member's total to each package item with the same reference. It changes values but never
// the vector's size, so CalculaPrecos can call it while it iterates over the same items.
void SomaPacote(std::vector<TOrderItem> &itens, const QString &ref, const db::Decimal &valor) {
    for (TOrderItem &item : itens)
        if (item.Tipo == QLatin1String("K") && item.Ref == ref) item.ValorTotal = item.ValorTotal + valor;
}

// Prices the rows of one pass: each row the first item it names, when its price is above 0.
void aplicaPrecos(const db::ResultSet &linhas, std::vector<TOrderItem> &itens, const QString &sufixo) {
    // The columns are read by position, so both queries must deliver code, price, discount and
    // type in this order.
    for (const auto &row : linhas.rows) {
        const QString codigo = row[0].toString();
        const QString tipo = row[3].toString();
        for (TOrderItem &item : itens) {
            // Catalogue and order rows carry the part code with the suffix, the item without it:
            // with code "ABC" and suffix "Z", a "P" row "ABCZ" matches. The second condition
            // covers labour codes, which take no suffix, and parts found by their plain code.
            if (!((tipo == QLatin1String("P") && codigo == item.Codigo + sufixo) ||
                  (tipo == item.Tipo && codigo == item.Codigo)))
                continue;
            const db::Decimal preco = row[1].toDecimal();
            // A row without a positive price changes nothing, so the price from an earlier pass or
            // the policy's labour price stays.
            if (preco.units > 0) {
                item.ValorUnitario = preco;
                item.ValorDesconto = row[2].toDecimal();
                // Recomputed from price and quantity, not added to, so a second pass replaces the
                // first one's total.
                item.ValorTotal = preco * item.Quantidade;
            }
            break;
        }
    }
}

// Recognises the kind of item by searching its printed XML for element names, and puts the price
// markers into that same text. The three tests do not exclude each other: a later match overrides
// Tipo and Codigo of an earlier one.
TOrderItem leItem(const pugi::xml_node &node, const ContextoOrdem &c, common::ClosingTag fecho) {
    TOrderItem item;
    item.Xml = xml::print(node, pugi::format_raw);
    item.Ref = QString::fromUtf8(node.attribute("PACKET_REF").value());
    // Reads from item.Xml by reference, so it sees the text as already changed by the replacements
    // before the call. With comTags the result includes the element's own tags.
    const auto tag = [&](const char *nome, bool comTags = false) {
        return common::SeparaTagXml(item.Xml, QLatin1String(nome), comTags, fecho);
    };
    if (item.Xml.contains(QLatin1String("SPAREPART_NO"))) {
        item.Tipo = QStringLiteral("P");
        item.Codigo = common::Alltrim(tag("SPAREPART_NO"));
        item.LinhaPreco = tag("PRICE", true);
        // An existing price is replaced where it stands; without one the price goes in before the
        // closing tag, together with the category and group.
        if (!item.LinhaPreco.isEmpty())
            troca(item.Xml, item.LinhaPreco, kPrecoPeca);
        else
            troca(item.Xml, QStringLiteral("</SPAREPART>"), kPecaSemPreco);
        item.Quantidade = LeQuantidade(tag("STOCKS"));
    }
    if (item.Xml.contains(QLatin1String("LABOUR_OPERATION"))) {
        item.Tipo = QStringLiteral("S");
        item.Codigo = common::Alltrim(tag("REPAIR_GROUP")) + common::Alltrim(tag("ILLUSTRATION_NUMBER")) +
                      common::Alltrim(tag("TASK")) + common::Alltrim(tag("INDEX"));
        troca(item.Xml, QStringLiteral("</LABOUR_OPERATION>"), kPrecoServico);
        const QString unidades = tag("TIMEUNITS");
        // Raising the scale by two divides by 100 without rounding: "150" is read as 150 with
        // scale 0 and becomes 1.50. The text "1" stays one whole unit.
        item.Quantidade = LeQuantidade(unidades);
        // Time units come in hundredths, but for a plain "1".
        if (unidades.trimmed() != QLatin1String("1") && item.Quantidade.units != 0)
            item.Quantidade.scale += 2;
        // The policy price is the starting value that aplicaPrecos may override. With a policy
        // price of 100.00, 1.50 units start at 150.00.
        item.ValorUnitario = c.precoMaoDeObra;
        item.ValorTotal = item.ValorUnitario * item.Quantidade;
    }
    if (item.Xml.contains(QLatin1String("PACKET_ID"))) {
        // A package gets neither price nor quantity here; its total grows from its members in
        // SomaPacote.
        item.Tipo = QStringLiteral("K");
        item.Codigo = common::Alltrim(tag("PACKET_ID"));
        troca(item.Xml, QStringLiteral("</PACKET_INFO>"), kPrecoPacote);
    }
    return item;
}

// The items' answer text and the order's sums.
QString CalculaPrecos(DataModule &modulo, const pugi::xpath_node_set &nos, const ContextoOrdem &c,
                      Somas &somas) {
    // Reads the items first, then prices them in two passes, then builds the sums and texts. The
    // codes have to be collected in full beforehand because the catalogue is asked once for the
    // whole order.
    std::vector<TOrderItem> itens;
    itens.reserve(nos.size());
    QStringList pecas, servicos;
    for (const pugi::xpath_node &no : nos) {
        itens.push_back(leItem(no.node(), c, modulo.profile().closingTag));
        const TOrderItem &item = itens.back();
        // An item without a code is left out of the lookup but still appears in the answer.
        if (item.Codigo.isEmpty()) continue;
        if (item.Tipo == QLatin1String("P")) pecas << item.Codigo + c.sufixo;
        if (item.Tipo == QLatin1String("S")) servicos << item.Codigo;
    }

    // The catalogue pass comes first and the order pass second, so a positive price already agreed
    // in the service order wins over the catalogue price.
    const ComandoPreparado catalogo = ConsultaCatalogo(c.empresa, c.modeloServico, pecas, servicos);
    if (!catalogo.sql.isEmpty())
        aplicaPrecos(modulo.Consulta(catalogo.sql, catalogo.params), itens, c.sufixo);
    const ComandoPreparado ordem = ConsultaOrdem(c.empresa, c.revenda, c.contato);
    aplicaPrecos(modulo.Consulta(ordem.sql, ordem.params), itens, c.sufixo);

    for (TOrderItem &item : itens) {
        // Rounding comes before summing so that the totals equal the sum of the lines shown: two
        // lines of 1.004 appear as 1.00 each and add up to 2.00, not 2.01.
        item.ValorTotal = item.ValorTotal.rounded(2);
        const bool servico = item.Tipo == QLatin1String("S");
        // Packages and items of no recognised kind add nothing to the sums.
        if (!servico && item.Tipo != QLatin1String("P")) continue;
        somas.descontos = somas.descontos + item.ValorDesconto;
        (servico ? somas.maoDeObra : somas.material) =
            (servico ? somas.maoDeObra : somas.material) + item.ValorTotal;
        SomaPacote(itens, item.Ref, item.ValorTotal);
        troca(item.Xml,
              servico ? QStringLiteral("<OU>VAL_LABOUR</OU>") : QStringLiteral("<OU>VAL_SPAREPART</OU>"),
              FormataValor(item.ValorTotal));
        somas.valor = somas.valor + item.ValorTotal;
    }
    QString texto;
    // Packages wait for a second loop, because a package may stand before its members in the
    // request and its total is complete only after the first loop.
    for (TOrderItem &item : itens) {
        if (item.Tipo == QLatin1String("K"))
            troca(item.Xml, QStringLiteral("<OU>VAL_PACKET</OU>"), FormataValor(item.ValorTotal));
        texto += item.Xml;
    }
    return texto;
}

}  // namespace

// Builds one statement for parts and labour together. The result is empty when there is nothing to
// ask for, so the caller must test the sql before running it. Labour prices depend on the service
// model and are left out without one.
ComandoPreparado ConsultaCatalogo(qint64 empresa, const QString &modeloServico, const QStringList &pecas,
                                  const QStringList &servicos) {
    QStringList partes;
    db::Params params;
    params.set(QStringLiteral("EMPRESA"), empresa);
    if (!pecas.isEmpty())
        partes << QStringLiteral(
                      "select ITEM_ESTOQUE_PUB COD_ITEM, PRECO_PUBLICO_ATUAL PRECO, 0 DESCONTO, "
                      "'P' TIPO from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA "
                      "and ITEM_ESTOQUE_PUB in (") +
                      lista(pecas, QStringLiteral("PECA"), params) + QLatin1Char(')');
    if (!servicos.isEmpty() && !modeloServico.isEmpty()) {
        partes << QStringLiteral(
                      "select MAODEOBRA COD_ITEM, VAL_SERVICO_UNITARIO PRECO, 0 DESCONTO, "
                      "'S' TIPO from OFI_SERVICO where EMPRESA = :EMPRESA "
                      "and MODELO_SERVICO = :MODELO_SERVICO and MAODEOBRA in (") +
                      lista(servicos, QStringLiteral("SERVICO"), params) + QLatin1Char(')');
        params.set(QStringLiteral("MODELO_SERVICO"), modeloServico);
    }
    if (partes.isEmpty()) return {};
    // Both halves share the EMPRESA parameter and the same four columns; the literal TIPO tells
    // aplicaPrecos which half a row came from.
    return {partes.join(QStringLiteral(" union ")), params};
}

// Reads the parts and labour already requested for the contact, in the column layout of
// ConsultaCatalogo, so that aplicaPrecos can handle both results. It does not filter by the
// request's codes; rows that name no item are passed over there.
ComandoPreparado ConsultaOrdem(qint64 empresa, qint64 revenda, qint64 contato) {
    return {
        QStringLiteral("select E.ITEM_ESTOQUE_PUB COD_ITEM, S.VAL_UNITARIO PRECO, S.VAL_DESCONTO DESCONTO, "
                       "'P' TIPO from OFI_PECA_SOLICITADA S inner join PEC_ITEM_ESTOQUE E "
                       "on E.EMPRESA = S.EMPRESA and E.ITEM_ESTOQUE = S.ITEM_ESTOQUE "
                       "where S.EMPRESA = :EMPRESA and S.REVENDA = :REVENDA and S.CONTATO = :CONTATO "
                       "union "
                       "select V.MAODEOBRA COD_ITEM, S.VAL_UNITARIO PRECO, S.VAL_DESCONTO DESCONTO, "
                       "'S' TIPO from OFI_SERVICO_SOLICITADO S inner join OFI_SERVICO V "
                       "on V.EMPRESA = S.EMPRESA and V.SERVICO = S.SERVICO "
                       "where S.EMPRESA = :EMPRESA and S.REVENDA = :REVENDA and S.CONTATO = :CONTATO"),
        db::Params()
            .set(QStringLiteral("EMPRESA"), empresa)
            .set(QStringLiteral("REVENDA"), revenda)
            .set(QStringLiteral("CONTATO"), contato)};
}

QString TdmQxCWOServicos::Calculate(const QString &Aid, const QString &AXmlRequest) {
    return Calculate(Aid, LePedido(AXmlRequest));
}

// The first parameter is not used: the ID in the answer is that of the REQUEST element.
QString TdmQxCWOServicos::Calculate(const QString &, const PedidoColetor &lido) {
    if (!lido.documento) throw std::runtime_error("O pedido não é um documento XML");
    const pugi::xml_document &selecao = *lido.documento;
    // The text is parsed a second time for the typed binding, while the items are selected by
    // XPath from the document that came with the request.
    const TXMLMESSAGEType pedido = GetMESSAGE(xml::loadDocument(lido.texto));
    const TXMLMESSAGEType resposta = NewMESSAGE();
    resposta.SetDTD(pedido.DTD());
    resposta.SetVERSION(pedido.VERSION());

    // Without a REQUEST both texts stay empty, the replacements below find nothing and the answer
    // is the bare declaration.
    QString texto, itens;
    Somas somas;
    if (pedido.COMMAND().Count() > 0) {
        const TXMLREQUESTType request = pedido.COMMAND().REQUEST(0);
        const TXMLRESPONSEType response = resposta.RESULT().Add();
        response.SetNAME(request.NAME());
        response.SetDTD(request.DTD());
        response.SetVERSION(BuscaVersaoMetodo(kServicoWorkshopOrder, QStringLiteral("Calculate")));
        response.SetID(request.ID());

        const TXMLORDERType origem = request.DATA().ORDER();
        const TXMLORDERType ordem = response.DATA().ORDER();
        copiaAtributosOrdem(origem, ordem);
        const QString dealer = origem.DEALER();
        const QString orderNo = origem.ORDER_NO().text();
        ordem.ORDER_NO().setText(orderNo);
        const QString tipo = origem.ORDER_TYPE(), situacao = origem.ORDER_STATUS().text(),
                      data = origem.DATE().text();
        if (!tipo.isEmpty()) ordem.SetORDER_TYPE(tipo);
        // The status is always written, with "New" as the default, whereas an absent type or date
        // is left out.
        ordem.ORDER_STATUS().setText(situacao.isEmpty() ? QStringLiteral("New") : situacao);
        if (!data.isEmpty()) ordem.DATE().setText(data);

        // From here on the answer is text; a later change to the bound document would no longer
        // reach it.
        texto = resposta.xml();
        // Must come before trocaReferencias, as it brings in the reference markers that are filled
        // there.
        troca(texto, QStringLiteral("</ORDER>"), fragmentoOrdem());
        trocaReferencias(texto, lido, consultorDoPedido(lido));

        ContextoOrdem contexto;
        // The ORDER's own DEALER attribute goes before the dealer read for the request as a whole.
        contexto.dealer = !dealer.isEmpty() ? dealer : lido.dealer;
        contexto.numeroOrdem = numeroOrdem(orderNo);
        // The two zeros are branch keys that count only when the dealer is empty.
        contexto.sufixo = BuscaSufixo(contexto.dealer, 0, 0);
        BuscaContextoOrdem(modulo_, contexto);
        itens = CalculaPrecos(
            modulo_, xml::select(selecao, QStringLiteral("/MESSAGE/COMMAND/REQUEST/DATA/ORDER_ITEM")),
            contexto, somas);
    }
    // Discounts are taken off here and nowhere else: labour 150.00 and parts 80.00 with discounts
    // of 10.00 give 220.00, while the wages and material amounts stay at 150.00 and 80.00.
    troca(texto, QStringLiteral("<OU>AMOUNT_CURRENCY</OU>"), FormataValor(somas.valor - somas.descontos));
    troca(texto, QStringLiteral("<OU>TAX_AMOUNT</OU>"), FormataValor(somas.descontos));
    troca(texto, QStringLiteral("<OU>WAGES_AMOUNT</OU>"), FormataValor(somas.maoDeObra));
    troca(texto, QStringLiteral("<OU>MATERIAL_AMOUNT</OU>"), FormataValor(somas.material));
    // Puts the items behind the ORDER element, as the last content of DATA.
    troca(texto, QStringLiteral("</DATA>"), itens + QStringLiteral("</DATA>"));
    // Has to follow the insertion of the items, since their price fragments carry the currency
    // marker too.
    troca(texto, QStringLiteral("<DF>VAR_CURRENCY</DF>"), QStringLiteral("BRL"));
    return kDeclaracaoResposta + texto;
}

}  // namespace qxs::collector
