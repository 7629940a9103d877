#pragma once

// The three families of a document's post, chosen by the web-service code: `TDocumentoPMB` (1, 2),
// `TDocumentoOSV` (3, 4, 8) and `TDocumentoWPR` (5, 6, 7). Each builds the document of a staged code
// (TDocumentoXML over the engine module's rows) and, unless building only, posts it to the endpoint of
// the web service and dealer (`RetornaEnderecoWeb`). The warranty family also joins a split "LO_NUMBER"
// line, cuts the marker element before the post and reads a conversation id from the answer.
//
// Result texts: "Ok" when a document was built (and, posting, the post was answered); "Erro: Geração XML
// de Envio" when the build gave no text; "Erro: [" + message + "]" when the post failed, in every family.

#include <QString>
#include <memory>

namespace qxs::services {

class TdmSvColExp;

inline const QString kResultadoOk = QStringLiteral("Ok");
inline const QString kErroGeracaoXml = QStringLiteral("Erro: Geração XML de Envio");

class TDocumentoEnvio {
public:
    virtual ~TDocumentoEnvio() = default;
    TDocumentoEnvio(const TDocumentoEnvio &) = delete;
    TDocumentoEnvio &operator=(const TDocumentoEnvio &) = delete;

    // Builds and posts.
    void Incluir(const QString &codigo, int codigoWS, QString &resultado);
    // Builds only.
    void Retorna_XML(const QString &codigo, int codigoWS, QString &resultado);

    const QString &nomeClasse() const { return classe_; }
    // The name of the posting operation in the text of a failure that raised.
    const QString &nomeOperacao() const { return operacao_; }

    QString XMLGerado;  // the document as built and, for the warranty family, as changed before its post
    QString XMLSaida;   // the answer; empty without one
    bool bPvApenasXML = false;

protected:
    TDocumentoEnvio(TdmSvColExp &modulo, QString classe, QString operacao);
    // The warranty family's changes: after the build, before the post and after an answer.
    virtual void AjustaGerado() {}
    virtual void AntesDoEnvio() {}
    virtual void LeResposta() {}

    TdmSvColExp &modulo_;

private:
    void GeraEnviaXML(const QString &codigo, int codigoWS, bool soGera, QString &resultado);

    QString classe_;
    QString operacao_;
};

class TDocumentoPMB : public TDocumentoEnvio {
public:
    explicit TDocumentoPMB(TdmSvColExp &modulo);
    void Incluir_DocumentoPMB(const QString &codigo, int codigoWS, QString &resultado) {
        Incluir(codigo, codigoWS, resultado);
    }
};

class TDocumentoOSV : public TDocumentoEnvio {
public:
    explicit TDocumentoOSV(TdmSvColExp &modulo);
    void Incluir_DocumentoOSV(const QString &codigo, int codigoWS, QString &resultado) {
        Incluir(codigo, codigoWS, resultado);
    }
};

class TDocumentoWPR : public TDocumentoEnvio {
public:
    explicit TDocumentoWPR(TdmSvColExp &modulo);
    void Incluir_DocumentoWPR(const QString &codigo, int codigoWS, QString &resultado) {
        Incluir(codigo, codigoWS, resultado);
    }

protected:
    void AjustaGerado() override;
    void AntesDoEnvio() override;
    void LeResposta() override;
};

// The family of the code; nullptr for a code without one.
std::unique_ptr<TDocumentoEnvio> CriaDocumentoEnvio(TdmSvColExp &modulo, int codigoWS);

}  // namespace qxs::services
