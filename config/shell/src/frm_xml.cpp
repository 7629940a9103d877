/*
 * Shows two documents side by side as tabs with a Close button. The texts are handed to the views
 * in the constructor and the logic is not kept, so its documents must be loaded before the dialog
 * is made.
 */
#include "config/frm_xml.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/xml_view.h"

namespace qxs::config {

TfrmXML::TfrmXML(const XmlLogica &logica, QWidget *parent)
    : QDialog(parent), abas_(new QTabWidget(this)), wb1_(new XmlView(this)), wb2_(new XmlView(this)) {
    setObjectName(QStringLiteral("frmXML"));
    setWindowTitle(kTituloXml);
    abas_->setObjectName(QStringLiteral("pgcXML"));
    wb1_->setObjectName(QStringLiteral("wb1"));
    wb2_->setObjectName(QStringLiteral("wb2"));
    abas_->addTab(wb1_, QStringLiteral("XML Envio"));
    abas_->addTab(wb2_, QStringLiteral("XML Retorno"));
    wb1_->mostra(logica.envio);
    wb2_->mostra(logica.retorno);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // Close has the reject role, so the button box emits rejected for it and never accepted.
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(abas_);
    tudo->addWidget(botoes);
    resize(800, 600);
}

}  // namespace qxs::config
