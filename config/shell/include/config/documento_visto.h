#pragma once

// A document file as the viewers show it: decoded by its XML declaration (UTF-8 without one, Windows-1252
// when the bytes are not valid UTF-8), indented when it parses as XML, as it is otherwise. Nothing is
// fetched or expanded: external entities are never read.

#include <QString>

namespace qxs::config {

struct DocumentoVisto {
    QString texto;       // empty for a missing path or file
    bool xml = false;    // it parsed and is shown indented
};

// The text of bytes read from a document file.
DocumentoVisto documentoDeBytes(const QByteArray &bytes);
// A document already held as text (a log row's): indented when it parses as XML, as it is otherwise.
DocumentoVisto documentoDeTexto(const QString &texto);
// The file's document; an empty path, a missing file or one that cannot be read gives an empty text.
DocumentoVisto carregaDocumento(const QString &caminho);

}  // namespace qxs::config
