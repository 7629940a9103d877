#pragma once

// The viewer `TfrmXML` ("XML de Envio e Retorno") without widgets: the sent and the received document's
// paths, and the two texts that FormShow loads. mostraXML opens it modally (kJanelaXml); the window shows
// the texts in read-only text views.

#include <QString>

#include "config/documento_visto.h"

namespace qxs::config {

inline const QString kTituloXml = QStringLiteral("XML de Envio e Retorno");

class XmlLogica {
public:
    // FormCreate: both paths empty.
    XmlLogica() = default;

    // Loads each tab's document: its file when the path is set and the file exists, else nothing.
    void FormShow();

    QString sPbNomeArquivoEnv;
    QString sPbNomeArquivoRet;
    DocumentoVisto envio;    // "XML Envio"
    DocumentoVisto retorno;  // "XML Retorno"
};

// Shows the two documents in the viewer, modally. The window's texts (JanelaModal::textos) are the two
// documents as shown.
void mostraXML(const QString &arquivoEnviado, const QString &arquivoRecebido);

}  // namespace qxs::config
