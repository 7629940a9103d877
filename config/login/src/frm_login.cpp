/*
 * Shows the login dialog as a view over a LoginLogica that it holds by reference, so the logic
 * must outlive it. The constructor fills the widgets from the logic's fields; each user edit of
 * the name or password goes to the logic and comes back normalized, while the date is handed over
 * only when the login is tried. The Ok button and a plain Enter in a field both run btnOkClick,
 * which lets the logic decide and then closes the dialog or leaves it open according to estado().
 */
#include "config/frm_login.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxs::config {

TfrmLogin::TfrmLogin(LoginLogica &logica, QWidget *parent)
    : QDialog(parent),
      logica_(logica),
      edtUsuario_(new QLineEdit(this)),
      edtSenha_(new QLineEdit(this)),
      dtpData_(new QDateEdit(this)),
      chkData_(new QCheckBox(this)),
      lblVersoes_(new QLabel(this)),
      btnOk_(new QPushButton(QStringLiteral("&Ok"), this)),
      btnCancelar_(new QPushButton(QStringLiteral("&Cancelar"), this)) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    edtUsuario_->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario_->setMaxLength(kTamanhoUsuario);
    edtSenha_->setObjectName(QStringLiteral("edtSenha"));
    edtSenha_->setEchoMode(QLineEdit::Password);
    dtpData_->setObjectName(QStringLiteral("dtpData"));
    dtpData_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData_->setCalendarPopup(true);
    chkData_->setObjectName(QStringLiteral("chkData"));
    chkData_->setToolTip(QStringLiteral("Data de processamento"));
    lblVersoes_->setObjectName(QStringLiteral("lblVersoes"));
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
    // Keeps Enter out of the buttons' auto-default handling; in the fields, eventFilter decides
    // what it does.
    btnOk_->setAutoDefault(false);
    btnCancelar_->setAutoDefault(false);

    auto *data = new QHBoxLayout;
    data->addWidget(chkData_);
    data->addWidget(dtpData_, 1);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), edtUsuario_);
    campos->addRow(QStringLiteral("Senha"), edtSenha_);
    campos->addRow(QStringLiteral("Data"), data);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(lblVersoes_, 1);
    botoes->addWidget(btnOk_);
    botoes->addWidget(btnCancelar_);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);

    // The logic must be filled before the dialog is built (LogaUsuario calls inicia first):
    // nothing copies its date or version text to the widgets later.
    edtUsuario_->setText(logica_.edtUsuario);
    edtSenha_->setText(logica_.edtSenha);
    lblVersoes_->setText(logica_.lblVersoes);
    chkData_->setChecked(logica_.dtpData.has_value());
    dtpData_->setEnabled(logica_.dtpData.has_value());
    if (logica_.dtpData) dtpData_->setDate(rtl::toQDateTime(*logica_.dtpData).date());

    // textEdited fires for the user's typing and not for setText, so writing the normalized text
    // back does not start this handler again. setText moves the cursor to the end, hence the
    // restore: a "b" typed between A and C gives "AbC" with the cursor at 2, the logic makes it
    // "ABC", and the cursor returns to 2.
    connect(edtUsuario_, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = edtUsuario_->cursorPosition();
        logica_.defineUsuario(texto);
        if (edtUsuario_->text() != logica_.edtUsuario) {
            edtUsuario_->setText(logica_.edtUsuario);
            edtUsuario_->setCursorPosition(cursor);
        }
    });
    connect(edtSenha_, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = edtSenha_->cursorPosition();
        logica_.defineSenha(texto);
        if (edtSenha_->text() != logica_.edtSenha) {
            edtSenha_->setText(logica_.edtSenha);
            edtSenha_->setCursorPosition(cursor);
        }
    });
    connect(chkData_, &QCheckBox::toggled, dtpData_, &QWidget::setEnabled);
    connect(btnOk_, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancelar_, &QPushButton::clicked, this, [this] {
        logica_.btnCancelarClick();
        reject();
    });
    for (QWidget *campo : {static_cast<QWidget *>(edtUsuario_), static_cast<QWidget *>(edtSenha_),
                           static_cast<QWidget *>(dtpData_)})
        campo->installEventFilter(this);
}

void TfrmLogin::btnOkClick() {
    logica_.defineUsuario(edtUsuario_->text());
    logica_.defineSenha(edtSenha_->text());
    // startOfDay leaves no time of day in the value; an unticked box sends no date, which the
    // logic stores as 0.
    logica_.dtpData = chkData_->isChecked()
                          ? std::optional<rtl::DateTime>(rtl::fromQDateTime(dtpData_->date().startOfDay()))
                          : std::nullopt;
    logica_.btnOkClick();
    // The logic may have put the password in upper case while checking it, so the field takes the
    // logic's text again.
    edtSenha_->setText(logica_.edtSenha);
    switch (logica_.estado()) {
        case LoginLogica::Estado::Ok:
            accept();
            break;
        case LoginLogica::Estado::Cancelado:
            reject();
            break;
        // Still open means the login did not succeed but may be tried again, so the dialog stays.
        case LoginLogica::Estado::Aberto:
            break;
    }
}

bool TfrmLogin::eventFilter(QObject *objeto, QEvent *evento) {
    if (evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Only Shift, Ctrl and Alt count, so the keypad's Enter, which carries a keypad modifier,
        // still logs in.
        const auto modificadores = tecla->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (enter && modificadores == Qt::NoModifier) {
            btnOkClick();
            // Consumed here, so the same key press does not go on to the field or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmLogin::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    edtUsuario_->setFocus();
}

}  // namespace qxs::config
