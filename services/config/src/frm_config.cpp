#include "services/config/frm_config.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxs::services::config {

TfrmConfig::TfrmConfig(const ConfiguracaoServico &valores, QWidget *parent)
    : QDialog(parent),
      edtServidor(new QLineEdit(valores.Servidor, this)),
      edtPorta(new QLineEdit(valores.Porta, this)),
      edtDN(new QLineEdit(valores.Numero_DN, this)),
      btnOk(new QPushButton(QStringLiteral("Ok"), this)) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configuração"));
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    edtDN->setObjectName(QStringLiteral("edtDN"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Servidor:"), edtServidor);
    campos->addRow(QStringLiteral("Porta:"), edtPorta);
    campos->addRow(QStringLiteral("Número DN:"), edtDN);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

ConfiguracaoServico TfrmConfig::valores() const {
    return {edtServidor->text(), edtPorta->text(), edtDN->text()};
}

void ConfiguraInstalacao() {
    ConfiguracaoServico valores = ConfiguracaoServico::Le();
    if (TemTela() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        TfrmConfig formulario(valores);
        formulario.exec();
        valores = formulario.valores();
    }
    valores.Grava();
}

}  // namespace qxs::services::config
