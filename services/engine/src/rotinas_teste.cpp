/*
 * Builds the AliveTest messages and judges the answers to them, all as plain text and without any
 * network access. The endpoint's address drives both sides: MensagemTesteEndpoint picks the
 * message by it and RespostaTesteValida picks the answer it accepts, so the same address must go
 * to both. LeVersaoCollector instead looks for the vendor text in an answer and reads the version
 * standing before it.
 */
#include "services/rotinas_teste.h"

#include <QStringList>

#include "rtl/datetime_format.h"

namespace qxs::services {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" ?>");
const QString kComando = QStringLiteral(
    "\t<COMMAND>\r\n\t\t<REQUEST NAME=\"AliveTest\" DTD=\"\" VERSION=\"\" ID=\"1\" />\r\n\t</COMMAND>");

}  // namespace

QString MensagemTesteSimples() {
    return QStringList{kDeclaracao, QStringLiteral("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.0\">"), kComando,
                       QStringLiteral("</MESSAGE>")}
        .join(kCrLf);
}

// The dealer number sits between "BR" and a fixed "0": dealer 12345 gives
// "dmstv:dealer:BR123450:ClaimProcessing".
QString MensagemTesteGarantia(const QString &dealer) {
    return QStringList{
        kDeclaracao,
        QStringLiteral("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">"),
        QStringLiteral("<HEADER>"),
        QStringLiteral("<FROM>"),
        QStringLiteral("<PARTY_ID TYPE=\"dmstv\">dmstv:dealer:BR") + dealer +
            QStringLiteral("0:ClaimProcessing</PARTY_ID>"),
        QStringLiteral("</FROM>"),
        QStringLiteral("<TO>"),
        QStringLiteral("<PARTY_ID TYPE=\"dmstv\">dmstv:oem:kelst:WarrantyProcessing</PARTY_ID>"),
        QStringLiteral("</TO>"),
        QStringLiteral("<CPA_ID>cpa:dms:pelq:2.1.0.0</CPA_ID>"),
        QStringLiteral("</HEADER>"),
        kComando,
        QStringLiteral("</MESSAGE>")}
        .join(kCrLf);
}

QString MensagemTesteEndpoint(const QString &endereco, const QString &dealer) {
    return endereco.contains(QLatin1String("MSH.tv")) ? MensagemTesteGarantia(dealer)
                                                      : MensagemTesteSimples();
}

bool RespostaTesteValida(const QString &endereco, const QString &resposta) {
    // Address names match in either case, while the answer's texts must match exactly.
    auto nomeia = [&](const char *nome) {
        return endereco.contains(QLatin1String(nome), Qt::CaseInsensitive);
    };
    auto tem = [&](const char *texto) { return resposta.contains(QLatin1String(texto)); };
    if (nomeia("OrderServiceCentral.tv") && (tem("AliveTestResponse") || tem("AliveTest")) &&
        tem("OrderService"))
        return true;
    // A failed check falls through to the next one, so an answer counts as valid as soon as one
    // name in the address fits its text.
    if (nomeia("Pramelbox.tv") && (tem("RESPONSE DTD=\"Pramelbox\"") || tem("AliveTest"))) return true;
    if (nomeia("MSH.tv") && tem("<CATEGORY>mshAccept</CATEGORY>")) return true;
    return nomeia("OrderServiceParts.tv") && tem("DTD=\"OrderServiceParts\"");
}

bool LeVersaoCollector(const QString &resposta, QString &versao) {
    // Set before any return, so the caller finds a defined version even when the vendor is
    // missing.
    versao = kVersaoNula;
    const qsizetype fornecedor = resposta.indexOf(kFornecedorCollector);
    if (fornecedor < 0) return false;
    // Searches backwards from the vendor, which picks the nearest VERSION before it and passes
    // over earlier ones such as that of the XML declaration. Without any, the answer is still
    // recognised and keeps the null version.
    const qsizetype marca = resposta.lastIndexOf(QLatin1String("VERSION"), fornecedor);
    if (marca < 0) return true;
    // Nine characters cover VERSION, the equals sign and the opening quote. For VERSION="1.2.3"
    // the ten-character window starts with 1.2.3 and is cut at the quote; a version of ten or more
    // characters has no quote in the window and gives an empty text.
    const QString trecho = resposta.mid(marca + 9, 10);
    const qsizetype aspas = trecho.indexOf(u'"');
    versao = aspas < 0 ? QString() : trecho.left(aspas);
    return true;
}

QString LinhaArquivoOK(rtl::DateTime quando) {
    return rtl::formatDateTime(QStringLiteral("dd-mm-yy hh:nn:ss"), quando) + QStringLiteral(" - OK\r\n");
}

}  // namespace qxs::services
