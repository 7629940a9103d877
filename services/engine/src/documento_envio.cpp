/*
 * Builds one document's XML and, unless only the text is wanted, posts it to the service's web
 * address and keeps the answer. Both public entry points lead to GeraEnviaXML, which runs a fixed
 * sequence and calls hooks that a document class can override; here the WPR class does so. The
 * outcome is returned as text in resultado, while XMLGerado and XMLSaida stay on the object for
 * the caller to file and log. CriaDocumentoEnvio picks the class from the service code.
 */
#include "services/documento_envio.h"

#include "http/http.h"
#include "services/documento_xml.h"
#include "services/postagem.h"
#include "services/rotinas_postagem.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

TDocumentoEnvio::TDocumentoEnvio(TdmSvColExp &modulo, QString classe, QString operacao)
    : modulo_(modulo), classe_(std::move(classe)), operacao_(std::move(operacao)) {}

void TDocumentoEnvio::Incluir(const QString &codigo, int codigoWS, QString &resultado) {
    GeraEnviaXML(codigo, codigoWS, false, resultado);
}

void TDocumentoEnvio::Retorna_XML(const QString &codigo, int codigoWS, QString &resultado) {
    GeraEnviaXML(codigo, codigoWS, true, resultado);
}

void TDocumentoEnvio::GeraEnviaXML(const QString &codigo, int codigoWS, bool soGera, QString &resultado) {
    XMLSaida.clear();
    XMLGerado.clear();
    bPvApenasXML = soGera;
    const QString ws = QString::number(codigoWS);
    TDocumentoXML construtor(
        [this](const QString &c, const QString &w) { return modulo_.LinhasDocumento(c, w); });
    // A failed build leaves XMLGerado as it was, which is why it is cleared above and tested for
    // emptiness below.
    construtor.Retorna_XML(codigo, ws, XMLGerado);
    AjustaGerado();
    if (XMLGerado.isEmpty()) {
        resultado = kErroGeracaoXml;
        return;
    }
    resultado = kResultadoOk;
    if (bPvApenasXML) return;
    try {
        // Runs only on the way to the post, so a build-only call returns the text without this
        // last change.
        AntesDoEnvio();
        const OpcoesPostagem &opcoes = modulo_.OpcoesHttp;
        const QString resposta = PostaTexto(modulo_.RetornaEnderecoWeb(ws), XMLGerado, opcoes.conexao,
                                            opcoes.respostaEnvio, opcoes.arquivoCA);
        // An empty answer is not an error here: the result stays OK and XMLSaida stays empty.
        if (!resposta.isEmpty()) {
            XMLSaida = resposta;
            LeResposta();
        }
    } catch (const http::HttpError &erro) {
        resultado = QStringLiteral("Erro: [") + erro.text() + u']';
    } catch (const std::exception &erro) {
        resultado = QStringLiteral("Erro: [") + QString::fromUtf8(erro.what()) + u']';
    }
}

TDocumentoPMB::TDocumentoPMB(TdmSvColExp &modulo)
    : TDocumentoEnvio(modulo, QStringLiteral("TDocumentoPMB"), QStringLiteral("Incluir_DocumentoPMB")) {}

TDocumentoOSV::TDocumentoOSV(TdmSvColExp &modulo)
    : TDocumentoEnvio(modulo, QStringLiteral("TDocumentoOSV"), QStringLiteral("Incluir_DocumentoOSGO")) {}

TDocumentoWPR::TDocumentoWPR(TdmSvColExp &modulo)
    : TDocumentoEnvio(modulo, QStringLiteral("TDocumentoWPR"), QStringLiteral("Incluir_DocumentoWPR")) {}

void TDocumentoWPR::AjustaGerado() {
    XMLGerado = CorrigeLoNumber(XMLGerado);
}

// Overwrites XMLGerado itself, so the filed and logged copies match the text that was posted.
void TDocumentoWPR::AntesDoEnvio() {
    XMLGerado = RetiraEmpRevCon(XMLGerado);
}

void TDocumentoWPR::LeResposta() {
    if (const std::optional<QString> id = LeConversationID(XMLSaida)) modulo_.sPbConversationID = *id;
}

// Returns null for a code outside the three families; the caller must test for it.
std::unique_ptr<TDocumentoEnvio> CriaDocumentoEnvio(TdmSvColExp &modulo, int codigoWS) {
    const QString familia = FamiliaDoServico(codigoWS);
    if (familia == QLatin1String("PMB")) return std::make_unique<TDocumentoPMB>(modulo);
    if (familia == QLatin1String("OSV")) return std::make_unique<TDocumentoOSV>(modulo);
    if (familia == QLatin1String("WPR")) return std::make_unique<TDocumentoWPR>(modulo);
    return nullptr;
}

}  // namespace qxs::services
