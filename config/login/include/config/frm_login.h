#pragma once

// The login dialog `TfrmLogin` over LoginLogica: edtUsuario (upper case as typed, at most 15 characters),
// edtSenha (shown as "*"), dtpData with its "no date" check, lblVersoes, btnOk and btnCancelar. Enter
// without Shift, Ctrl or Alt in the user, password or date field acts as btnOk; the focus starts on
// edtUsuario.

#include <QDialog>

#include "config/login_logica.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxs::config {

class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogin(LoginLogica &logica, QWidget *parent = nullptr);

    // One attempt with the controls' values; closes the dialog as the logic says.
    void btnOkClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    LoginLogica &logica_;
    QLineEdit *edtUsuario_;
    QLineEdit *edtSenha_;
    QDateEdit *dtpData_;
    QCheckBox *chkData_;
    QLabel *lblVersoes_;
    QPushButton *btnOk_;
    QPushButton *btnCancelar_;
};

}  // namespace qxs::config
