#pragma once

#include <QPlainTextEdit>

#include "config/documento_visto.h"

namespace qxs::config {

// A document shown as plain text, read-only, in a fixed-width font, without line wrapping: the viewer's tabs
// and the log viewer use it. Nothing in the text is rendered, run or fetched.
class XmlView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit XmlView(QWidget *parent = nullptr);
    void mostra(const DocumentoVisto &documento);
};

}  // namespace qxs::config
