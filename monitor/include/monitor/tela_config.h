#pragma once

// `TfrmTelaConfig`: the dialog of the alert e-mail settings ("Configuração", one page " Email "), and its logic
// without widgets (TelaConfig): fill from the settings, save, send a test message.

#include <QDialog>
#include <QString>

#include "monitor/alert_settings.h"
#include "monitor/msg_engine.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qxs::monitor {

inline const QString kTextoMensagemTeste = QStringLiteral("Mensagem de teste");
inline const QString kMensagemTesteEnviada =
    QStringLiteral("Mensagem teste enviada. Verifique email(s) de recebimento!");
inline const QStringList kLegendasTls = {QStringLiteral("Sem TLS"), QStringLiteral("Explícito"),
                                         QStringLiteral("Implícito"), QStringLiteral("Requerido")};

// What the dialog's controls hold: the settings, except that the port is the field's text and the password
// what was typed (empty keeps the stored password); `valores.Porta` and `valores.Senha` are not used.
struct CamposTela {
    ConfiguracaoAlerta valores;
    QString Porta;
    QString Senha;
};

class TelaConfig {
public:
    // The controls' values from the settings: the port as decimal text (110 when missing), the password empty.
    static CamposTela FormShow();
    // Writes the controls (the port field as a whole number, 587 when it is not one).
    static void Salvar(const CamposTela &campos);
    // Saves, reloads the engine's settings and sends "Mensagem de teste"; the text to show, and whether it is
    // the error text ("Erro em [" + the engine's host + ":" + the port field + "] ao enviar mensagem.").
    struct Resultado {
        bool enviada = false;
        QString mensagem;
    };
    static Resultado Testar(const CamposTela &campos, TfrmMsgEngine &engine);
};

class TfrmTelaConfig : public QDialog {
    Q_OBJECT

public:
    TfrmTelaConfig(TfrmMsgEngine &engine, QWidget *parent = nullptr);

    void FormShow();
    void btnSalvarClick();
    void btnTestar1Click();
    void cxCheckBox1Click();

    CamposTela campos() const;

private:
    TfrmMsgEngine &engine_;
    QCheckBox *chkAtivo_;
    QLineEdit *edtHost_;
    QLineEdit *edtPorta_;
    QLineEdit *edtUsuario_;
    QLineEdit *edtSenha_;
    QCheckBox *cxCheckBox1_;
    QComboBox *cbxTLS_;
    QCheckBox *chkSSL_;
    QLineEdit *edtEmail1_;
    QLineEdit *edtEmail2_;
    QLineEdit *edtEmail3_;
    QLineEdit *edtNome_;
    QLineEdit *edtEmail_;
};

}  // namespace qxs::monitor
