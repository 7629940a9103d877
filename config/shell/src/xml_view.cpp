/*
 * A read-only text view with a fixed-width font and no line wrapping, so the document's own line
 * layout stays visible.
 */
#include "config/xml_view.h"

#include <QFontDatabase>

namespace qxs::config {

XmlView::XmlView(QWidget *parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void XmlView::mostra(const DocumentoVisto &documento) {
    setPlainText(documento.texto);
}

}  // namespace qxs::config
