#include "config/documento_visto.h"

#include <QFile>
#include <pugixml.hpp>

#include "services/postagem.h"
#include "xml/xml.h"

namespace qxs::config {

DocumentoVisto documentoDeBytes(const QByteArray &bytes) {
    return documentoDeTexto(services::DecodificaResposta(bytes, QByteArray()));
}

DocumentoVisto documentoDeTexto(const QString &texto) {
    DocumentoVisto visto{texto, false};
    if (visto.texto.startsWith(QChar(0xFEFF))) visto.texto.remove(0, 1);
    pugi::xml_document documento;
    // A document with a document type is shown as it is: its entities are neither read nor expanded, and
    // printing it again would show their references as text.
    if (xml::load(documento, visto.texto,
                  pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_doctype) &&
        documento.document_element() && !documento.find_child([](const pugi::xml_node &no) {
            return no.type() == pugi::node_doctype;
        })) {
        // The file's own declaration is kept as a node; none is added.
        visto.texto = xml::print(documento, pugi::format_indent | pugi::format_no_declaration, "  ");
        visto.xml = true;
    }
    return visto;
}

DocumentoVisto carregaDocumento(const QString &caminho) {
    if (caminho.isEmpty()) return {};
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return documentoDeBytes(arquivo.readAll());
}

}  // namespace qxs::config
