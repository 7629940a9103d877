/*
 * Asks for the service settings during an installation and stores them. CriaAplicacaoServico picks
 * the kind of application first, because ConfiguraInstalacao opens the dialog only when a display
 * is named and the running application is a QApplication. The values then go from the registry
 * through the edits and back to the registry.
 */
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
    // Utiliza_Recover is not shown and takes its default "N" here, whatever was read. The stored
    // value survives because Grava does not write that member.
    return {edtServidor->text(), edtPorta->text(), edtDN->text()};
}

void ConfiguraInstalacao() {
    ConfiguracaoServico valores = ConfiguracaoServico::Le();
    if (TemTela() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        TfrmConfig formulario(valores);
        // The result of exec is ignored, so closing the window stores the edited values just as Ok
        // does.
        formulario.exec();
        valores = formulario.valores();
    }
    valores.Grava();
}

std::unique_ptr<QCoreApplication> CriaAplicacaoServico(int &argc, char **argv) {
    bool instalando = false;
    for (int i = 1; i < argc; ++i) {
        const QString argumento = QString::fromLocal8Bit(argv[i]);
        // The |= keeps an earlier match when later arguments differ. The raw argv is scanned
        // because no application object exists yet to supply the arguments.
        instalando |= argumento.compare(QLatin1String("/install"), Qt::CaseInsensitive) == 0 ||
                      argumento.compare(QLatin1String("-install"), Qt::CaseInsensitive) == 0;
    }
    if (instalando && TemTela()) return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace qxs::services::config
