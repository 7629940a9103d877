// UpdateOrder: the parts and labour that the automaker chose for a service order, written as requested items
// of the order in one transaction, answered item by item.
#include <QRegularExpression>
#include <stdexcept>

#include "collector/data_module.h"
#include "collector/workshop_numbers.h"
#include "collector/workshop_order_binding.h"
#include "collector/workshop_order_module.h"
#include "collector/workshop_order_update.h"
#include "collector/workshop_transaction.h"
#include "common/string_routines.h"
#include "common/xml_reply.h"
#include "common/xmlmsg_names.h"
#include "workshop_answer_text.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

const QString kMetodo = QStringLiteral("UpdateOrder");

// The condition of an order type letter on OFI_ORDEM_SERVICO, and the policy's labour price column.
struct Letra {
    const char *letra;
    const char *condicao;
    const char *preco;
};
// The letters "B" and "X" are absent on purpose of the lookup: letraDe then gives null, which
// callers take as no restriction by order type.
constexpr Letra kLetras[] = {
    {"I", "SERVICO_INTERNO", "PRC_INTERNO"},
    {"E", "SERVICO_EXTERNO", "PRC_PUBLICO"},
    {"R", "SERVICO_REVISAO", "PRC_REVISAO"},
    {"G", "SERVICO_GARANTIA", "PRC_GARANTIA"},
};

// Compares case-sensitively. The pointer leads into the constant table, so it stays valid and is
// not to be freed.
const Letra *letraDe(const QString &letra) {
    for (const Letra &l : kLetras)
        if (letra == QLatin1String(l.letra)) return &l;
    return nullptr;
}

// BuscaPrecoPolitica: the labour price of the branch's first price policy for the letter, "0.00" form.
QString BuscaPrecoPolitica(DataModule &m, qint64 empresa, qint64 revenda, const QString &letra) {
    const Letra *l = letraDe(letra);
    // The column name comes from the table or the default, never from the request, as it is put
    // into the SQL text. An empty letter is priced at PRC_PUBLICO.
    const QString coluna = l ? QLatin1String(l->preco) : QStringLiteral("PRC_PUBLICO");
    const db::ResultSet r = m.Consulta(
        QStringLiteral("select %1 from OFI_POLITICA_PRECO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                       "order by POLITICA_PRECO")
            .arg(coluna),
        db::Params().set(QStringLiteral("EMPRESA"), empresa).set(QStringLiteral("REVENDA"), revenda));
    // A branch without a price policy gives "0.00" rather than an error.
    return FormataValor(r.rows.empty() ? db::Decimal{} : r.rows[0][0].toDecimal());
}

// What the item loop adds to the answer.
struct ItensGravados {
    // Set as soon as one item fails; the caller then undoes the whole order.
    bool rollback = false;
    // One TOPIC element with the OIID for each failed item.
    QString topicos;
    // The answer's ORDER_ITEM elements for the items that did not fail.
    QString itens;
    // The loop was not entered because the attendance has no usable requisition.
    bool semRequisicao = false;
};

// The service model and the requisition of the attendance that the items join; false without one.
bool buscaRequisicao(ContextoAtualizacao &c) {
    DataModule &m = c.servicos.modulo();
    db::Params params = chaveAtendimento(c);
    QString filtro;
    // A known letter narrows the search to requisitions of that service type; with an empty one
    // the highest number of any type is taken.
    if (letraDe(c.letra)) {
        filtro = QStringLiteral(" and S.TIPO_SERVICO_OS = :LETRA");
        params.set(QStringLiteral("LETRA"), c.letra);
    }
    const db::ResultSet r = m.Consulta(
        QStringLiteral("select M.MODELO_SERVICO, (select max(S.NRO_SOLICITACAO) from OFI_SOLICITACAO S "
                       "where S.EMPRESA = A.EMPRESA and S.REVENDA = A.REVENDA and S.CONTATO = A.CONTATO%1) "
                       "from OFI_ATENDIMENTO A inner join VEI_MODELO M on M.EMPRESA = A.EMPRESA "
                       "and M.MODELO = A.MODELO "
                       "where A.EMPRESA = :EMPRESA and A.REVENDA = :REVENDA and A.CONTATO = :CONTATO")
            .arg(filtro),
        params);
    // Reset first, so that a false result never leaves a number from before.
    c.requisicaoInt = 0;
    if (r.rows.empty()) return false;
    c.modeloServico = r.rows[0][0].toString();
    c.requisicaoInt = r.rows[0][1].toInt();
    // A second query reads the type and section of the requisition just chosen, starting again
    // from the attendance's keys.
    db::Params requisicao = chaveAtendimento(c);
    requisicao.set(QStringLiteral("NRO_SOLICITACAO"), c.requisicaoInt);
    const db::ResultSet s =
        m.Consulta(QStringLiteral("select TIPO_SERVICO_OS, TIPO_SERVICO, SECAO_OFICINA from OFI_SOLICITACAO "
                                  "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
                                  "and NRO_SOLICITACAO = :NRO_SOLICITACAO"),
                   requisicao);
    if (!s.rows.empty()) {
        c.tipoServicoOs = s.rows[0][0].toString();
        c.tipoServico = s.rows[0][1].toString();
        c.secaoOficina = s.rows[0][2].toString();
    }
    // max() yields a row even when no requisition matches, so the number has to be tested, not the
    // presence of a row.
    return c.requisicaoInt != 0;
}

// GravaItensOrdem: every ORDER_ITEM of the request, in document order.
ItensGravados GravaItensOrdem(ContextoAtualizacao &c, const pugi::xpath_node_set &nos,
                              common::ClosingTag fecho) {
    ItensGravados r;
    // The empty dealer makes BuscaSufixo look the suffix up by the branch keys that are already
    // known.
    c.sufixo = c.servicos.BuscaSufixo(QString(), int(c.empresa), int(c.revenda));
    if (c.letra == QLatin1String("B")) {
        // A counter sale joins no requisition: -1 marks that, and neither the labour price nor the
        // requisition is looked up.
        c.requisicaoInt = -1;
    } else {
        c.precoMaoDeObra = BuscaPrecoPolitica(c.servicos.modulo(), c.empresa, c.revenda, c.letra);
        if (!buscaRequisicao(c)) {
            r.rollback = r.semRequisicao = true;
            return r;
        }
    }
    // A failed item does not end the loop, so that one answer can name all the items that failed,
    // although the transaction will be undone.
    for (const pugi::xpath_node &no : nos) {
        // Printed raw, the text begins with the item's own start tag, which the answer takes over
        // further down.
        const QString item = xml::print(no.node(), pugi::format_raw);
        const auto tag = [&](const char *nome) {
            return common::SeparaTagXml(item, QLatin1String(nome), false, fecho);
        };
        const bool peca = item.contains(QLatin1String("SPAREPART_NO"));
        const bool servico = item.contains(QLatin1String("LABOUR_OPERATION"));
        const bool pacote = item.contains(QLatin1String("PACKET_ID"));
        if (!peca && !servico && !pacote) continue;
        const QString oiid = xml::fromUtf8(no.node().attribute("OIID").value());
        // An item whose writer failed is not written, whatever else it holds.
        bool falhou = false;
        // The writers return the text for ORDER_ITEM_ID, and an empty text means failure. When an
        // item holds both a part and labour, the labour's text is the one answered, while falhou
        // still remembers a failed part.
        QString linha;
        if (peca) {
            // The part is written under its code with the suffix, the form in which the database
            // knows it.
            linha = GravaPecasSolicitadas(c, common::Alltrim(tag("SPAREPART_NO")) + c.sufixo,
                                          LeQuantidade(tag("STOCKS")).rounded(2), tag("PRICE"), oiid);
            falhou = linha.isEmpty();
        }
        if (servico) {
            db::Decimal unidades = LeQuantidade(tag("TIMEUNITS"));
            // A higher scale moves the decimal point: 150 becomes 1.50. Zero and negative values
            // are left alone.
            if (unidades.units > 0) unidades.scale += 2;  // hundredths
            const QString codigo = common::Alltrim(tag("REPAIR_GROUP")) +
                                   common::Alltrim(tag("ILLUSTRATION_NUMBER")) +
                                   common::Alltrim(tag("TASK")) + common::Alltrim(tag("INDEX"));
            // INVOICE_TEXT was cut out of printed XML, so its entities are resolved before it is
            // stored.
            linha = GravaServicosSolicitados(c, codigo, unidades.rounded(2),
                                             xml::unescape(tag("INVOICE_TEXT").trimmed()), oiid);
            falhou = falhou || linha.isEmpty();
        }
        // Reached after both writers have had their turn; the item is reported under its OIID and
        // gets no ORDER_ITEM in the answer.
        if (falhou) {
            r.rollback = true;
            r.topicos +=
                QStringLiteral("<TOPIC REF=\"OIID\">") + xml::escape(oiid) + QStringLiteral("</TOPIC>");
            continue;
        }
        // Keeps the item's start tag with its attributes, for example <ORDER_ITEM OIID="7">, so
        // the sender can match the answer to its item.
        const QString inicio = item.left(item.indexOf(QLatin1Char('>')) + 1);
        // A package on its own is not written to the database here, only echoed. Its texts go from
        // XML to XML still escaped, so they must not be escaped again.
        if (pacote)
            r.itens += inicio + QStringLiteral("<PACKET_INFO ORIGIN=\"PASS\"><PACKET_ID>") +
                       tag("PACKET_ID").trimmed() + QStringLiteral("</PACKET_ID><INVOICE_TEXT LANG=\"pt\">") +
                       tag("INVOICE_TEXT").trimmed() +
                       QStringLiteral("</INVOICE_TEXT></PACKET_INFO></ORDER_ITEM>");
        else
            r.itens += inicio + QStringLiteral("<ORDER_ITEM_ID>") + linha +
                       QStringLiteral("</ORDER_ITEM_ID></ORDER_ITEM>");
    }
    return r;
}

QString RespostaErroOficina(const QString &Aid, const QString &pedido, const QString &versao,
                            const QString &texto, const QString &codigo, const QString &topico = {}) {
    return common::MontaMensagemRetorno(Aid, kMetodo, kServicoWorkshopOrder, QString(), topico, pedido,
                                        versao, texto, codigo, common::xmlmsg::kLevelError);
}

// Checks the order, writes the advisor and the items, and builds the answer text. It runs inside
// the transaction opened by ProcessaUpdateOrder and reports through rollback whether that must be
// undone.
QString AtualizaOrdem(TdmQxCWOServicos &servicos, const QString &Aid, const PedidoColetor &lido,
                      const QString &versaoMetodo, const TXMLMESSAGEType &pedido, bool &rollback) {
    const pugi::xml_document &selecao = *lido.documento;
    const auto erro = [&](const QString &texto, const QString &codigo, const QString &topico = {}) {
        return RespostaErroOficina(Aid, lido.texto, lido.version, texto, codigo, topico);
    };
    // True from the start, so that each early return with an error undoes what was written; only
    // the end of the method can change it.
    rollback = true;
    const TXMLMESSAGEType resposta = NewMESSAGE();
    resposta.SetDTD(pedido.DTD());
    resposta.SetVERSION(QStringLiteral("1.4.0.0"));
    const TXMLREQUESTType request = pedido.COMMAND().REQUEST(0);
    const TXMLORDERType origem = request.DATA().ORDER();

    QString consultor = consultorDoPedido(lido);
    // "-1" is also the value the query gives for an advisor it does not find.
    if (consultor.isEmpty()) consultor = QStringLiteral("-1");
    const QString dealer = !origem.DEALER().isEmpty() ? origem.DEALER() : lido.dealer;

    // A dealer longer than its column is no dealer of the database.
    const db::ResultSet revenda =
        !cabeComoDealer(dealer)
            ? db::ResultSet()
            : servicos.modulo().Consulta(
                  QStringLiteral(
                      "select Z.EMPRESA, Z.REVENDA, coalesce(V.VENDEDOR, -1) from ZKB_PARAMETRO Z "
                      "left join FAT_VENDEDOR V on V.EMPRESA = Z.EMPRESA and V.REVENDA = Z.REVENDA "
                      "and V.COD_ZK = :COD_ZK where Z.NUMERO_DN = :NUMERO_DN"),
                  db::Params().set(QStringLiteral("COD_ZK"), consultor).set(QStringLiteral("NUMERO_DN"), dealer));
    // The left join keeps the dealer's row when the advisor is unknown, so the result is empty
    // only if the dealer is not found. An unknown advisor shows up as vendedor -1 and the order
    // goes on.
    if (revenda.rows.empty())
        return erro(QStringLiteral("Consultor desconhecido ou ausente"), QStringLiteral("DMS1118W"),
                    QStringLiteral("SERVICE_ADVISOR"));
    ContextoAtualizacao c{.servicos = servicos};
    c.empresa = revenda.rows[0][0].toInt();
    c.revenda = revenda.rows[0][1].toInt();
    const qint64 vendedor = revenda.rows[0][2].toInt();

    const TXMLRESPONSEType response = resposta.RESULT().Add();
    response.SetNAME(request.NAME());
    response.SetDTD(request.DTD());
    response.SetVERSION(versaoMetodo);
    response.SetID(request.ID());
    const TXMLORDERType ordem = response.DATA().ORDER();
    copiaAtributosOrdem(origem, ordem);
    const QString orderNoElemento = origem.ORDER_NO().text();
    if (!orderNoElemento.isEmpty()) ordem.ORDER_NO().setText(orderNoElemento);
    ordem.ORDER_STATUS().setText(QStringLiteral("Active"));
    const QString data = origem.DATE().text();
    if (!data.isEmpty()) ordem.DATE().setText(data);

    // The ORDER element's number goes first; a request without it can name the order in the
    // parameter ORDER_NO.
    const QString orderNo = !orderNoElemento.isEmpty() ? orderNoElemento : lido.parametro(QStringLiteral("ORDER_NO"));
    QString numero = orderNo;
    // The default when the number ends in none of the letters below: "123" means order 123 of type
    // G, while "123E" means order 123 of type E.
    QString letra = QStringLiteral("G");
    // The test for empty text has to come first, as back() must not be called on an empty string.
    if (!orderNo.isEmpty() && QStringLiteral("IERXB").contains(orderNo.back())) {
        letra = orderNo.back();
        numero.chop(1);
    }
    // "X" was needed to cut the letter off the number; emptied, it finds no entry in kLetras and
    // so sets no condition on the order type.
    if (letra == QLatin1String("X")) letra.clear();
    c.letra = letra;

    QString texto = resposta.xml();
    // The answer carries an ORDER only if the request's ORDER had a number; the references are
    // then added and filled at once.
    if (!orderNoElemento.isEmpty()) {
        troca(texto, QStringLiteral("</ORDER>"),
              fragmentoReferencias() + blanks(8) + QStringLiteral("</ORDER>"));
        trocaReferencias(texto, lido, consultor);
    } else {
        // The optional group demands white space after the name, so <ORDER_NO> does not match as a
        // start. The dot has to match line breaks too, since the element may span several lines.
        static const QRegularExpression elementoOrdem(QStringLiteral("<ORDER(\\s[^>]*)?>.*</ORDER>"),
                                                      QRegularExpression::DotMatchesEverythingOption);
        // Removing the element from the text leaves the DATA tags in place, which the insertion of
        // the items relies on.
        texto.remove(elementoOrdem);
    }

    const Letra *condicao = letraDe(letra);
    if (letra == QLatin1String("B")) {
        // A counter sale: the number is the counter's contact; a number the database cannot take fails its
        // items.
        bool inteiro = false;
        const qint64 contato = numero.toLongLong(&inteiro);
        // A text that is not a whole number is bound as it stands instead of being refused here.
        c.contato = inteiro ? db::Value(contato) : db::Value(numero);
    } else {
        // A bound empty text is null and would find nothing: the number must be a whole one.
        const qint64 nroOs = LeNumeroOrdem(numero, orderNo);
        QString sql = QStringLiteral(
            "select CONTATO from OFI_ORDEM_SERVICO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
            "and NRO_OS = :NRO_OS and SITUACAO_LANCAMENTO = 'A' and SITUACAO_OS in (0, 1)");
        // For the letter E this adds "and SERVICO_EXTERNO = 1". The column name comes from the
        // constant table, not from the request.
        if (condicao) sql += QStringLiteral(" and %1 = 1").arg(QLatin1String(condicao->condicao));
        const db::ResultSet os =
            servicos.modulo().Consulta(sql, db::Params()
                                                .set(QStringLiteral("EMPRESA"), c.empresa)
                                                .set(QStringLiteral("REVENDA"), c.revenda)
                                                .set(QStringLiteral("NRO_OS"), nroOs));
        // With a known letter a missing order is an error, as it may exist in a state or type that
        // forbids the change. Without one the order number itself serves as the contact, as in
        // Calculate.
        if (!os.rows.empty())
            c.contato = os.rows[0][0];
        else if (condicao)
            return erro(QStringLiteral("Situação da O.S. não permite alteração."),
                        QStringLiteral("DMS1103E"));
        else
            c.contato = nroOs;
    }

    // An unknown advisor leaves the attendance's current VENDEDOR untouched.
    if (vendedor != -1) {
        db::Params params = chaveAtendimento(c);
        params.set(QStringLiteral("VENDEDOR"), vendedor);
        // Starts at 0 because a failed statement leaves it unwritten.
        qint64 linhas = 0;
        QString codigo;
        servicos.ExecutaComandoUpdate(
            QStringLiteral("update OFI_ATENDIMENTO set VENDEDOR = :VENDEDOR "
                           "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
            params, linhas, codigo);
        // Zero rows counts as a failure too: the statement ran, but no attendance has this
        // contact.
        if (codigo != QLatin1String("0000") || linhas == 0)
            return erro(QStringLiteral("Dados não foram encontrados ou não disponiveis"),
                        QStringLiteral("DMS1103E"));
    }

    const pugi::xpath_node_set nos =
        xml::select(selecao, QStringLiteral("/MESSAGE/COMMAND/REQUEST/DATA/ORDER_ITEM"));
    ItensGravados itens;
    // A request without items keeps the defaults of ItensGravados, so rollback is false and the
    // change of advisor alone is kept.
    if (!nos.empty()) {
        itens = GravaItensOrdem(c, nos, servicos.modulo().profile().closingTag);
        // Needs its own reply, since no item was tried and there are no topics to report.
        if (itens.semRequisicao)
            return erro(QStringLiteral("Não há solicitacao cadastrada na O.S."), QStringLiteral("DMS9000W"));
    }
    // The items follow the ORDER element or, when that was removed, open the DATA element.
    if (texto.contains(QLatin1String("</ORDER>"), Qt::CaseInsensitive))
        troca(texto, QStringLiteral("</ORDER>"), QStringLiteral("</ORDER>") + itens.itens);
    else
        troca(texto, QStringLiteral("<DATA>"), QStringLiteral("<DATA>") + itens.itens);
    // The exception block stands beside RESULT, not inside it, and lists the topics collected by
    // the loop.
    if (!itens.topicos.isEmpty())
        troca(texto, QStringLiteral("</RESULT>"),
              QStringLiteral("</RESULT><EXCEPTION>  <ERROR IDREFS=\"") + xml::escape(Aid) +
                  QStringLiteral("\" LEVEL=\"Information\">    <CODE>DMS1002I</CODE>    <TEXT LANG=\"pt\">"
                                 "Item não encontrado</TEXT>") +
                  itens.topicos + QStringLiteral("  </ERROR></EXCEPTION>"));
    // One failed item undoes the whole order, including the other items and the change of advisor.
    rollback = itens.rollback;
    return texto;
}

}  // namespace

QString TdmQxCWOServicos::UpdateOrder(const QString &Aid, const QString &AXmlRequest) {
    return UpdateOrder(Aid, LePedido(AXmlRequest));
}

QString TdmQxCWOServicos::UpdateOrder(const QString &Aid, const PedidoColetor &lido) {
    // Any OPTION other than exactly "New" is answered with an empty text, and nothing is read from
    // or written to the database.
    if (lido.parametro(QStringLiteral("OPTION")) != QLatin1String("New")) return {};
    return ProcessaUpdateOrder(Aid, lido);
}

QString TdmQxCWOServicos::ProcessaUpdateOrder(const QString &Aid, const PedidoColetor &lido) {
    // Checked before the transaction opens, because AtualizaOrdem uses the document without
    // testing it.
    if (!lido.documento) throw std::runtime_error("O pedido não é um documento XML");
    const TXMLMESSAGEType pedido = GetMESSAGE(xml::loadDocument(lido.texto));

    QString texto;
    if (pedido.COMMAND().Count() == 0) {
        texto = RespostaErroOficina(Aid, lido.texto, lido.version,
                                    QStringLiteral("Erro de estrutura do XML de entrada"),
                                    QStringLiteral("DMS1006E"));
    } else {
        // The method's version is read first: the first statement of a request on a kept connection is the
        // one that finds the connection lost and opens it again, which must not happen inside the
        // transaction.
        const QString versaoMetodo = BuscaVersaoMetodo(kServicoWorkshopOrder, kMetodo);
        TransacaoOficina transacao(modulo_.conexao());
        // Lets the statement helpers ask this transaction whether an error is a conflict to
        // repeat. The pointer leads to a local object, so it must be cleared on each way out of
        // this block.
        transacao_ = &transacao;
        try {
            transacao.executa([&] {
                // Declared inside the function passed to executa, so every run starts with true
                // again, and texto is replaced as a whole; nothing of an earlier run is carried
                // over.
                bool rollback = true;
                texto = AtualizaOrdem(*this, Aid, lido, versaoMetodo, pedido, rollback);
                return !rollback;
            });
        } catch (...) {
            // Cleared before the exception leaves, as transacao is destroyed on the way out and
            // the member would otherwise point to a dead object.
            transacao_ = nullptr;
            throw;
        }
        transacao_ = nullptr;
    }
    troca(texto, QStringLiteral("<DF>VAR_CURRENCY</DF>"), QStringLiteral("BRL"));
    // The declaration is added only where the text has none, so a reply that already brings its
    // own does not get a second one.
    if (!texto.contains(QLatin1String("<?xml"))) texto = kDeclaracaoResposta + texto;
    return texto;
}

}  // namespace qxs::collector
