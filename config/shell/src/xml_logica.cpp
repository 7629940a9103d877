/*
 * Loads a sent and a received XML document and shows both in one modal window.
 */
#include "config/xml_logica.h"

#include "config/janelas_modais.h"

namespace qxs::config {

void XmlLogica::FormShow() {
    envio = carregaDocumento(sPbNomeArquivoEnv);
    retorno = carregaDocumento(sPbNomeArquivoRet);
}

void mostraXML(const QString &arquivoEnviado, const QString &arquivoRecebido) {
    XmlLogica logica;
    logica.sPbNomeArquivoEnv = arquivoEnviado;
    logica.sPbNomeArquivoRet = arquivoRecebido;
    // Must follow the two file names, which it reads to load the documents.
    logica.FormShow();
    mostraModal({kJanelaXml, kTituloXml, {logica.envio.texto, logica.retorno.texto}, &logica, {}});
}

}  // namespace qxs::config
