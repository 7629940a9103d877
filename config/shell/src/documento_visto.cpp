#include "config/documento_visto.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <pugixml.hpp>

#include "rtl/codepage.h"
#include "xml/xml.h"

namespace qxs::config {

namespace {

// The encoding named by the declaration at the start of the bytes; empty without one.
QString codificacaoDeclarada(const QByteArray &bytes) {
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const auto achado = declaracao.match(QString::fromLatin1(bytes.left(200)));
    return achado.hasMatch() ? achado.captured(1) : QString();
}

QString decodifica(const QByteArray &bytes) {
    const QString declarada = codificacaoDeclarada(bytes);
    if (!declarada.isEmpty() && declarada.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0) {
        if (declarada.compare(QStringLiteral("windows-1252"), Qt::CaseInsensitive) == 0)
            return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
        QStringDecoder decodificador(declarada.toLatin1().constData());
        if (decodificador.isValid()) {
            QString texto = decodificador(bytes);
            if (!decodificador.hasError()) return texto;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    if (!utf8.hasError()) return texto;
    return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
}

}  // namespace

DocumentoVisto documentoDeBytes(const QByteArray &bytes) {
    return documentoDeTexto(decodifica(bytes));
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
