#pragma once

#include <QDialog>

#include "config/xml_logica.h"

class QTabWidget;

namespace qxs::config {

class XmlView;

// The viewer `TfrmXML`: the tabs "XML Envio" (wb1) and "XML Retorno" (wb2) over XmlLogica's documents.
class TfrmXML : public QDialog {
    Q_OBJECT

public:
    explicit TfrmXML(const XmlLogica &logica, QWidget *parent = nullptr);

private:
    QTabWidget *abas_;
    XmlView *wb1_;
    XmlView *wb2_;
};

}  // namespace qxs::config
