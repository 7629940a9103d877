// ProcessaNewClaim: the automaker accepted a warranty claim for a service order. The claim number and the
// damage marks go onto the order's part and labour rows, the revision labour gets the claimed time, and the
// order's warranty states close when nothing is left unclaimed, all in one transaction. The answer is the
// request mirrored into a response.
#include <QRegularExpression>
#include <optional>

#include "collector/data_module.h"
#include "collector/operations.h"
#include "collector/workshop_numbers.h"
#include "collector/workshop_order_module.h"
#include "collector/workshop_transaction.h"
#include "common/string_routines.h"
#include "common/xml_reply.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

// Holds the place of the new HEADER while the rest of the text is rewritten. Without it, a message
// or conversation id containing "request" would be changed along with the tags.
const QString kMarcaCabecalho = QStringLiteral("@NEW_HEADER@");

// Cuts the parameter to at most tamanho characters; a shorter value stays as it is.
QString parametro(const PedidoColetor &pedido, const char *nome, int tamanho) {
    return pedido.parametro(QLatin1String(nome)).left(tamanho);
}

// The order of the claim in the DMS.
struct OrdemClaim {
    // EMPRESA, REVENDA and CONTATO together select the order's rows in the updates; garantia and
    // revisao decide which warranty states AtualizaOrdem may close.
    qint64 empresa = 0, revenda = 0, contato = 0;
    db::Value nroOs;
    bool garantia = false, revisao = false;
};

// The request mirrored: its HEADER replaced by one with the parties swapped and the message it answers, every
// "REQUEST" (any case) turned into "RESPONSE" and COMMAND into RESULT.
QString respostaEspelhada(const QString &texto, common::ClosingTag fecho) {
    // Takes an element out of the request with its own tags, which the replacements below rely on.
    const auto tag = [&](const char *nome) {
        return common::SeparaTagXml(texto, QLatin1String(nome), true, fecho);
    };
    // Sender and receiver change places by renaming the tags around unchanged values: a TO element
    // holding A becomes a FROM element holding A, and the other way round.
    QString para = tag("TO"), de = tag("FROM"), mensagem = tag("MESSAGE_ID");
    para.replace(QLatin1String("<TO>"), QLatin1String("<FROM>"))
        .replace(QLatin1String("</TO>"), QLatin1String("</FROM>"));
    de.replace(QLatin1String("<FROM>"), QLatin1String("<TO>"))
        .replace(QLatin1String("</FROM>"), QLatin1String("</TO>"));
    // Both the opening and the closing tag contain the name, so this one replacement turns
    // MESSAGE_ID into REF_TO_MESSAGE_ID at both ends.
    mensagem.replace(QLatin1String("MESSAGE_ID"), QLatin1String("REF_TO_MESSAGE_ID"));
    const QString cabecalho = QStringLiteral("<HEADER>") + para + de + tag("CPA_ID") +
                              tag("CONVERSATION_ID") + mensagem + QStringLiteral("</HEADER>");
    QString resposta = texto;
    const QString antigo = tag("HEADER");
    // Replacing an empty string would insert the marker between all the characters, so a request
    // without HEADER is left alone; its reply then has no HEADER either.
    if (!antigo.isEmpty()) resposta.replace(antigo, kMarcaCabecalho, Qt::CaseInsensitive);
    // Works on the whole text, values included, which is why the HEADER had to be taken out first.
    resposta.replace(QLatin1String("REQUEST"), QLatin1String("RESPONSE"), Qt::CaseInsensitive);
    resposta.replace(QLatin1String("<COMMAND>"), QLatin1String("<RESULT>"));
    resposta.replace(QLatin1String("</COMMAND>"), QLatin1String("</RESULT>"));
    // Comes last, so that the values carried over into the new HEADER are not touched by the
    // replacements above.
    return resposta.replace(kMarcaCabecalho, cabecalho, Qt::CaseInsensitive);
}

// Finds the order by number within the EMPRESA and REVENDA that ZKB_PARAMETRO assigns to the
// dealer number. The order number alone is not enough, as the query ties it to a dealer. Gives
// nothing when the dealer does not pass cabeComoDealer or no row matches; of several rows the
// first counts.
std::optional<OrdemClaim> ordemDoDealer(DataModule &m, const QString &dealer, qint64 nroOs) {
    if (!cabeComoDealer(dealer)) return std::nullopt;
    const db::ResultSet r = m.Consulta(
        QStringLiteral(
            "select O.EMPRESA, O.REVENDA, O.NRO_OS, O.CONTATO, O.SERVICO_GARANTIA, O.SERVICO_REVISAO "
            "from OFI_ORDEM_SERVICO O inner join ZKB_PARAMETRO Z on Z.EMPRESA = O.EMPRESA "
            "and Z.REVENDA = O.REVENDA where Z.NUMERO_DN = :NUMERO_DN and O.NRO_OS = :NRO_OS"),
        db::Params().set(QStringLiteral("NUMERO_DN"), dealer).set(QStringLiteral("NRO_OS"), nroOs));
    if (r.rows.empty()) return std::nullopt;
    const auto &row = r.rows[0];
    // The fields are not in column order: CONTATO is column 3 but the third field, and NRO_OS,
    // column 2, comes after it. The two service columns become true for values above zero.
    return OrdemClaim{row[0].toInt(), row[1].toInt(),     row[3].toInt(),
                      row[2],         row[4].toInt() > 0, row[5].toInt() > 0};
}

// The DMS id of an order's call rows: "DN" + dealer + "C" + order number.
const QRegularExpression kIdDms(QStringLiteral("^DN(.+)C([0-9]{1,7})$"));

// BuscaOrdemServicoClaim: the order of the call rows of the claim's conversation; else the order of the
// dealer and number, when a call row of it exists.
std::optional<OrdemClaim> BuscaOrdemServicoClaim(DataModule &m, const QString &conversa,
                                                 const QString &dealer, const QString &orderNo) {
    // A conversation id or DMS id longer than its column of QXS_LOG is in no row: not looked up.
    if (!conversa.isEmpty() && cabeNaColuna(conversa, "QXS_LOG", "CONVERSATION_ID")) {
        // One conversation can have many call rows for the same order; distinct leaves one entry
        // per DMS id.
        const db::ResultSet ids = m.Consulta(
            QStringLiteral("select distinct ID_DMS from QXS_LOG where CONVERSATION_ID = :CONVERSATION_ID"),
            db::Params().set(QStringLiteral("CONVERSATION_ID"), conversa));
        // The first id that has the expected form and leads to an existing order wins; others are
        // passed over.
        for (const auto &row : ids.rows) {
            // "DN01234C5678" gives dealer 01234 and order 5678. The first group is greedy, so the
            // last C followed only by digits is the separator, even when the dealer part contains
            // a C.
            const auto id = kIdDms.match(row[0].toString().trimmed());
            if (!id.hasMatch()) continue;
            if (auto ordem = ordemDoDealer(m, id.captured(1).trimmed(), id.captured(2).toLongLong()))
                return ordem;
        }
    }
    // The fallback takes the number from the request itself and accepts one to seven digits, the
    // same range as in the DMS id.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,7}$"));
    if (!numero.match(orderNo).hasMatch()) return std::nullopt;
    // Going through a number drops leading zeros: order "00123" of dealer 01234 is looked up as
    // "DN01234C123".
    const QString idDms =
        QStringLiteral("DN") + dealer.trimmed() + QLatin1Char('C') + QString::number(orderNo.toLongLong());
    // The order must have been in a call before: without a row in QXS_LOG the dealer and number
    // from the request are not accepted as an order.
    if (!cabeNaColuna(idDms, "QXS_LOG", "ID_DMS") ||
        m.Consulta(QStringLiteral("select ID_DMS from QXS_LOG where ID_DMS = :ID_DMS"),
                   db::Params().set(QStringLiteral("ID_DMS"), idDms))
            .rows.empty())
        return std::nullopt;
    return ordemDoDealer(m, dealer.trimmed(), orderNo.toLongLong());
}

// Writes one claim number into the rows of one order. The class opens no transaction of its own,
// so the caller has to put its calls into one, with the item updates before AtualizaOrdem. It
// keeps a reference to the data module, which must outlive it.
class IntakeClaim {
public:
    IntakeClaim(DataModule &m, const OrdemClaim &o, qint64 claim) : m_(m), o_(o), claim_(claim) {}

    // Marks the order's rows of one part. The request carries the public part number, so the stock
    // item is found through PEC_ITEM_ESTOQUE, with the suffix for this EMPRESA and REVENDA
    // appended. All rows of that item in the order get the claim number and the mark.
    void AtualizaPecaClaim(const QString &peca, const QString &marca) {
        TdmQxCWOServicos servicos(m_);
        db::Params params = chave();
        params.set(QStringLiteral("CLAIM_NO_QXS"), claim_)
            .set(QStringLiteral("DAMAGE_CAUSING_QXS"), marca)
            .set(QStringLiteral("ITEM_ESTOQUE_PUB"),
                 peca + servicos.BuscaSufixo(QString(), int(o_.empresa), int(o_.revenda)));
        m_.ExecutaDML(
            QStringLiteral("update OFI_PECA_OS set CLAIM_NO_QXS = :CLAIM_NO_QXS, "
                           "DAMAGE_CAUSING_QXS = :DAMAGE_CAUSING_QXS where ") +
                kDoAtendimento +
                QStringLiteral(" and ITEM_ESTOQUE in (select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE "
                               "where EMPRESA = :EMPRESA and ITEM_ESTOQUE_PUB = :ITEM_ESTOQUE_PUB)"),
            params);
    }

    // Marks the rows of one labour operation and sets their time. Revision rows ('R') take the
    // claimed time, both in the requested service and in the order; warranty rows ('G') take claim
    // number and mark, and a new time only in the courtesy case.
    void AtualizaServicoClaim(const QString &maoDeObra, const QString &marca, const QString &itemId,
                              const db::Decimal &quantidade, bool cortesia) {
        bool numero = false;
        // An item id above 500 names one labour row: 503 is row 3. With an id of 500 or less, or
        // one that is no number, no row is singled out and the updates reach all rows of the
        // operation.
        const qint64 id = itemId.toLongLong(&numero);
        const std::optional<qint64> linha =
            numero && id > 500 ? std::optional<qint64>(id - 500) : std::nullopt;
        // The request has the labour code, the tables the internal SERVICO; the subselect
        // translates within the EMPRESA.
        const QString servico = QStringLiteral(
            " and SERVICO in (select SERVICO from OFI_SERVICO where EMPRESA = :EMPRESA and MAODEOBRA = "
            ":MAODEOBRA)");
        // Limits an update of OFI_SERVICO_SOLICITADO to requests of one service type. The row
        // number belongs to OFI_SERVICO_OS, so a single row is reached through NRO_LANCAMENTO_SOL,
        // which links it back to the requested service.
        const auto solicitada = [&](const char *tipo) {
            QString sql = QStringLiteral(
                              " and exists (select 1 from OFI_SOLICITACAO Q where "
                              "Q.EMPRESA = OFI_SERVICO_SOLICITADO.EMPRESA "
                              "and Q.REVENDA = OFI_SERVICO_SOLICITADO.REVENDA "
                              "and Q.CONTATO = OFI_SERVICO_SOLICITADO.CONTATO "
                              "and Q.NRO_SOLICITACAO = OFI_SERVICO_SOLICITADO.NRO_SOLICITACAO "
                              "and Q.TIPO_SERVICO_OS = '%1')")
                              .arg(QLatin1String(tipo));
            if (linha)
                sql += QStringLiteral(
                    " and exists (select 1 from OFI_SERVICO_OS X where "
                    "X.EMPRESA = OFI_SERVICO_SOLICITADO.EMPRESA "
                    "and X.REVENDA = OFI_SERVICO_SOLICITADO.REVENDA "
                    "and X.CONTATO = OFI_SERVICO_SOLICITADO.CONTATO "
                    "and X.NRO_SOLICITACAO = OFI_SERVICO_SOLICITADO.NRO_SOLICITACAO "
                    "and X.NRO_LANCAMENTO_SOL = OFI_SERVICO_SOLICITADO.NRO_LANCAMENTO "
                    "and X.NRO_LANCAMENTO = :LINHA)");
            return sql;
        };
        // The same limit for OFI_SERVICO_OS, where the type is found through TIPO_SERVICO and the
        // row number can be compared directly.
        const auto daOrdem = [&](const char *tipo) {
            QString sql = QStringLiteral(
                              " and TIPO_SERVICO in (select TIPO_SERVICO from OFI_TIPO_SERVICO where "
                              "EMPRESA = :EMPRESA and REVENDA = :REVENDA and TIPO_SERVICO_OS = '%1')")
                              .arg(QLatin1String(tipo));
            if (linha) sql += QStringLiteral(" and NRO_LANCAMENTO = :LINHA");
            return sql;
        };
        // Lets an update through only when the order itself is marked as courtesy; the cortesia
        // argument just decides whether such updates run at all.
        const QString cortesiaDaOrdem = QStringLiteral(
            " and exists (select 1 from OFI_ORDEM_SERVICO C where C.EMPRESA = :EMPRESA and C.REVENDA = "
            ":REVENDA "
            "and C.CONTATO = :CONTATO and C.CORTESIA_QXS = 'S')");
        db::Params base = chave();
        base.set(QStringLiteral("MAODEOBRA"), maoDeObra);
        // Bound under the same condition under which the two filters write :LINHA into the SQL;
        // the two must stay in step.
        if (linha) base.set(QStringLiteral("LINHA"), *linha);
        // Copies the common parameters for each statement, so values added for one do not reach
        // the next.
        const auto com = [&](std::initializer_list<std::pair<const char *, db::Value>> valores) {
            db::Params p = base;
            for (const auto &[nome, valor] : valores) p.set(QLatin1String(nome), valor);
            return p;
        };
        // The courtesy time is the claimed time less a fixed amount; it is used only in the two
        // updates guarded by cortesia.
        const db::Decimal cortes = quantidade - db::Decimal{7, 2};
        const QString quantidadeSolicitada =
            QStringLiteral("update OFI_SERVICO_SOLICITADO set QUANTIDADE = :QUANTIDADE where ") +
            kDoAtendimento + servico;
        const QString linhaOrdem = QStringLiteral(" where ") + kDoAtendimento + servico;
        m_.ExecutaDML(quantidadeSolicitada + solicitada("R"), com({{"QUANTIDADE", quantidade}}));
        if (cortesia)
            m_.ExecutaDML(quantidadeSolicitada + solicitada("G") + cortesiaDaOrdem,
                          com({{"QUANTIDADE", cortes}}));
        m_.ExecutaDML(
            QStringLiteral("update OFI_SERVICO_OS set CLAIM_NO_QXS = :CLAIM_NO_QXS, "
                           "DAMAGE_CAUSING_QXS = :DAMAGE_CAUSING_QXS, QUANTIDADE = :QUANTIDADE") +
                linhaOrdem + daOrdem("R"),
            com({{"CLAIM_NO_QXS", claim_}, {"DAMAGE_CAUSING_QXS", marca}, {"QUANTIDADE", quantidade}}));
        if (cortesia)
            m_.ExecutaDML(QStringLiteral("update OFI_SERVICO_OS set QUANTIDADE = :QUANTIDADE") + linhaOrdem +
                              daOrdem("G") + cortesiaDaOrdem,
                          com({{"QUANTIDADE", cortes}}));
        // Runs with or without courtesy and leaves QUANTIDADE alone, so it keeps a time set by the
        // update before it.
        m_.ExecutaDML(QStringLiteral("update OFI_SERVICO_OS set CLAIM_NO_QXS = :CLAIM_NO_QXS, "
                                     "DAMAGE_CAUSING_QXS = :DAMAGE_CAUSING_QXS") +
                          linhaOrdem + daOrdem("G"),
                      com({{"CLAIM_NO_QXS", claim_}, {"DAMAGE_CAUSING_QXS", marca}}));
    }

    // True when the order has nothing of the kind ('G' warranty, 'R' revision) left without a claim number.
    bool nadaPorReclamar(const char *tipo) {
        // Looks for parts and labour of the kind whose CLAIM_NO_QXS is still null. A part counts
        // only while its quantities in the order add up to more than zero: rows of 2 and -2 cancel
        // out and do not keep the state open. Labour has no such sum. An order without rows of the
        // kind also gives true.
        db::Params params = chave();
        params.set(QStringLiteral("TIPO"), QString::fromLatin1(tipo));
        const db::ResultSet r = m_.Consulta(
            QStringLiteral(
                "select P.NRO_OS from OFI_PECA_OS P where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA "
                "and P.CONTATO = :CONTATO and P.CLAIM_NO_QXS is null "
                "and exists (select 1 from OFI_SOLICITACAO S where S.EMPRESA = P.EMPRESA and S.REVENDA = "
                "P.REVENDA "
                "and S.CONTATO = P.CONTATO and S.NRO_SOLICITACAO = P.NRO_SOLICITACAO and S.TIPO_SERVICO_OS = "
                ":TIPO) "
                "and (select sum(X.QUANTIDADE) from OFI_PECA_OS X where X.EMPRESA = P.EMPRESA "
                "and X.REVENDA = P.REVENDA and X.NRO_OS = P.NRO_OS and X.ITEM_ESTOQUE = P.ITEM_ESTOQUE "
                "and X.TIPO_SERVICO in (select T.TIPO_SERVICO from OFI_TIPO_SERVICO T where T.EMPRESA = "
                "X.EMPRESA "
                "and T.REVENDA = X.REVENDA and T.TIPO_SERVICO_OS = :TIPO)) > 0 "
                "union "
                "select V.NRO_OS from OFI_SERVICO_OS V where V.EMPRESA = :EMPRESA and V.REVENDA = :REVENDA "
                "and V.CONTATO = :CONTATO and V.CLAIM_NO_QXS is null "
                "and V.TIPO_SERVICO in (select T.TIPO_SERVICO from OFI_TIPO_SERVICO T where T.EMPRESA = "
                "V.EMPRESA "
                "and T.REVENDA = V.REVENDA and T.TIPO_SERVICO_OS = :TIPO)"),
            params);
        return r.rows.empty();
    }

    void AtualizaOrdem() {
        QString sql = QStringLiteral("update OFI_ORDEM_SERVICO set CLAIM_NO_QXS = :CLAIM_NO_QXS");
        // The flag is tested first, so an order without warranty service keeps its state and costs
        // no query. The revision state follows the same pattern, and both can close in one update.
        if (o_.garantia && nadaPorReclamar("G")) sql += QStringLiteral(" , WARRANTY_STATUS = 'R'");
        if (o_.revisao && nadaPorReclamar("R")) sql += QStringLiteral(" , WARRANTY_STATUS_REVISAO = 'R'");
        m_.ExecutaDML(sql + QStringLiteral(" where ") + kDoAtendimento,
                      chave().set(QStringLiteral("CLAIM_NO_QXS"), claim_));
    }

private:
    // Its three parameters are those that chave() binds; a statement using this condition must
    // start from chave().
    static inline const QString kDoAtendimento =
        QStringLiteral("EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO");

    db::Params chave() const {
        return db::Params()
            .set(QStringLiteral("EMPRESA"), o_.empresa)
            .set(QStringLiteral("REVENDA"), o_.revenda)
            .set(QStringLiteral("CONTATO"), o_.contato);
    }

    DataModule &m_;
    OrdemClaim o_;
    qint64 claim_;
};

// ProcessaItensClaim: every ORDER_ITEM in document order.
void ProcessaItensClaim(IntakeClaim &intake, const pugi::xml_document &documento, common::ClosingTag fecho,
                        bool cortesia) {
    // An item may hold a part, a labour operation or both, and each is handled on its own. The
    // mark is read once and goes to both.
    for (const pugi::xpath_node &no :
         xml::select(documento, QStringLiteral("/MESSAGE/COMMAND/REQUEST/DATA/ORDER_ITEM"))) {
        // The fields are cut out of the item's text, so the node is printed back without added
        // formatting.
        const QString item = xml::print(no.node(), pugi::format_raw);
        const auto tag = [&](const char *nome) {
            return common::Alltrim(common::SeparaTagXml(item, QLatin1String(nome), false, fecho));
        };
        // The mark may sit on the item or on any element below it, and the first one found counts.
        // When there is none, the attribute reads as empty and so does the mark.
        const pugi::xpath_node causa =
            xml::selectFirst(no.node(), QStringLiteral("descendant-or-self::*[@DAMAGE_CAUSING]"));
        const QString marca = xml::fromUtf8(causa.node().attribute("DAMAGE_CAUSING").value()).left(1);
        // Only the presence of the name in the item's text is tested here; the value is taken out
        // by tag().
        if (item.contains(QLatin1String("SPAREPART_NO")))
            intake.AtualizaPecaClaim(tag("SPAREPART_NO"), marca);
        if (item.contains(QLatin1String("LABOUR_OPERATION"))) {
            const QString unidades = common::SeparaTagXml(item, QStringLiteral("TIMEUNITS"), false, fecho);
            // Raising the scale by 2 divides by 100: a value of 150 with scale 0 becomes 1.50,
            // while a plain "1" stays 1. Zero needs no scaling.
            db::Decimal quantidade = LeQuantidade(unidades);
            // Time units are hundredths, but for a plain "1".
            if (unidades.trimmed() != QLatin1String("1") && quantidade.units != 0) quantidade.scale += 2;
            // The labour code is the four parts joined without separators, each trimmed first, so
            // an absent part simply drops out.
            intake.AtualizaServicoClaim(
                tag("REPAIR_GROUP") + tag("ILLUSTRATION_NUMBER") + tag("TASK") + tag("INDEX"), marca,
                tag("ORDER_ITEM_ID"), quantidade.rounded(2), cortesia);
        }
    }
}

}  // namespace

// The reply is made from the request text before anything is looked up, and the same reply goes
// back when nothing is written. It therefore does not tell the sender whether an order was found.
QString ProcessaNewClaim(DataModule &modulo, const PedidoColetor &pedido) {
    const common::ClosingTag fecho = modulo.profile().closingTag;
    const QString resposta = respostaEspelhada(pedido.texto, fecho);
    // Without a parsed document there are no items to read; the request is only mirrored.
    if (!pedido.documento) return resposta;

    const QString claimTexto = parametro(pedido, "CLAIM_NO", 2);
    // An empty claim number fails this pattern too.
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,2}$"));
    // A claim number that is no whole number would clear or spoil the rows' claim numbers: nothing is
    // written.
    if (!inteiro.match(claimTexto).hasMatch()) return resposta;
    // The conversation id is cut out of the raw text, dealer and order number come from the
    // parameters; the lookup tries the conversation first.
    const std::optional<OrdemClaim> ordem = BuscaOrdemServicoClaim(
        modulo, common::SeparaTagXml(pedido.texto, QStringLiteral("CONVERSATION_ID"), false, fecho).trimmed(),
        parametro(pedido, "DEALER", 5), parametro(pedido, "ORDER_NO", 20));
    if (!ordem) return resposta;
    modulo.iPbRevenda = int(ordem->revenda);

    // The pattern above has admitted digits only, so this conversion cannot fail.
    IntakeClaim intake(modulo, *ordem, claimTexto.toLongLong());
    // The order comes after its items because it searches for rows without a claim number: run
    // earlier, it would still find the rows that this claim is about to fill and leave the states
    // open.
    TransacaoOficina(modulo.conexao()).executa([&] {
        ProcessaItensClaim(intake, *pedido.documento, fecho, modulo.profile().claimCortesia);
        intake.AtualizaOrdem();
        return true;
    });
    return resposta;
}

}  // namespace qxs::collector
