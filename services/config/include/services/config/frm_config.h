#pragma once

// `TfrmConfig`: the installation's dialog "Configuração" with the edits `edtServidor`, `edtPorta` and
// `edtDN` and the button `btnOk`. Whatever way it closes, the values it shows are what the installation
// keeps (valores()).

#include <QCoreApplication>
#include <QDialog>
#include <memory>

#include "services/config/configuracao_servico.h"

class QLineEdit;
class QPushButton;

namespace qxs::services::config {

class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfig(const ConfiguracaoServico &valores, QWidget *parent = nullptr);
    ConfiguracaoServico valores() const;

private:
    QLineEdit *edtServidor;
    QLineEdit *edtPorta;
    QLineEdit *edtDN;
    QPushButton *btnOk;
};

// Shows the dialog prefilled with the stored values when there is a display, and writes back what it holds
// when it closes; without a display the values are written back as read.
void ConfiguraInstalacao();

// The application object of a service program: a widgets application only for "/install" (or "-install")
// with a display, whose dialog then asks for the values; a core application otherwise.
std::unique_ptr<QCoreApplication> CriaAplicacaoServico(int &argc, char **argv);

}  // namespace qxs::services::config
