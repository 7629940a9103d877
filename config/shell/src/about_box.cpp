/*
 * Builds a dialog box whose controls are laid out once in the constructor: an icon on the left, a
 * column of labels beside it and the OK button underneath. The version text is the one part left
 * out there; the show event fills it in, so a box that has not been shown yet has an empty version
 * label.
 */
#include "config/about_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "config/menu_principal_logica.h"
#include "config/versao.h"

namespace qxs::config {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent), Version_(new QLabel(this)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Sobre"));
    auto *icone = new QLabel(this);
    icone->setObjectName(QStringLiteral("ProgramIcon"));
    icone->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto *nome = new QLabel(kNomePrograma, this);
    nome->setObjectName(QStringLiteral("ProductName"));
    Version_->setObjectName(QStringLiteral("Version"));
    auto *copyright = new QLabel(kTituloAplicacao, this);
    copyright->setObjectName(QStringLiteral("Copyright"));
    auto *comentarios = new QLabel(this);
    comentarios->setObjectName(QStringLiteral("Comments"));
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *textos = new QVBoxLayout;
    // The order of this list is the order of the labels from top to bottom.
    for (QLabel *rotulo : {nome, Version_, copyright, comentarios}) textos->addWidget(rotulo);
    auto *topo = new QHBoxLayout;
    topo->addWidget(icone, 0, Qt::AlignTop);
    topo->addLayout(textos, 1);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(ok);
}

// The label is filled before the base class handles the event, and again on every later show.
void TAboutBox::showEvent(QShowEvent *evento) {
    Version_->setText(kVersao);
    QDialog::showEvent(evento);
}

}  // namespace qxs::config
