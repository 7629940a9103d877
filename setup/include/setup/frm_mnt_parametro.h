#pragma once

// `TfrmMntParametro`, the dialog "Parâmetros do Servidor" of the server installer: the three folders (each
// with a button that opens the folder dialog), the kinds of application and web server, the seed program
// and the collector's allow-list. "Continuar" keeps it open while an allow-list entry cannot be read.

#include <QDialog>

#include "setup/parametros_servidor.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qxs::widgets {
class RadioGroup;
}

namespace qxs::setup {

class TfrmMntParametro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMntParametro(const ParametrosServidor &p, QWidget *parent = nullptr);
    ParametrosServidor valores() const;

    QLineEdit *edtPastaAtuDN;
    QLineEdit *edtPastaPrograma;
    QLineEdit *edtPastaServicoWEB;
    QLineEdit *edtIpsPermitidos;
    widgets::RadioGroup *rgTipoServidor;
    widgets::RadioGroup *rgTipoServicoWeb;
    widgets::RadioGroup *rgScript;
    QPushButton *btnVoltar;
    QPushButton *btnContinuar;

private:
    void escolhePasta(QLineEdit *edit);
    void btnContinuarClick();

    QStringList scripts_;
};

}  // namespace qxs::setup
