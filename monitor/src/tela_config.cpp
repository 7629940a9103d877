/*
 * Edits the email alert configuration in two layers: TelaConfig works on plain field values, and
 * the TfrmTelaConfig dialog copies them to and from its widgets. Saving goes from campos() through
 * Salvar to gravaConfiguracaoAlerta. A test takes the same path first, then makes the engine
 * reload the configuration and send a message with it. Errors leave TelaConfig as exceptions, and
 * the dialog turns them into messages.
 */
#include "monitor/tela_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "utility/dialogs.h"
#include "utility/gui/nomeado.h"

namespace qxs::monitor {

using utility::gui::nomeado;

CamposTela TelaConfig::FormShow() {
    CamposTela t;
    t.valores = leConfiguracaoAlerta();
    // The stored password is not handed to the screen, so its field starts blank even when one
    // exists.
    t.valores.Senha.clear();
    t.Porta = QString::number(t.valores.Porta);
    return t;
}

// The typed password travels as its own argument and is not copied into the configuration.
void TelaConfig::Salvar(const CamposTela &t) {
    ConfiguracaoAlerta c = t.valores;
    bool numero = false;
    const qint32 porta = t.Porta.trimmed().toInt(&numero);
    // " 587 " is stored as 587, while an empty field or "abc" stores kPortaCampoInvalido, so a bad
    // port does not block the saving of the other fields.
    c.Porta = numero ? porta : kPortaCampoInvalido;
    gravaConfiguracaoAlerta(c, t.Senha);
}

// Saves before testing, so the values remain stored even when the test fails. The engine then
// reads them back, which means the test uses what later alerts will use.
TelaConfig::Resultado TelaConfig::Testar(const CamposTela &campos, TfrmMsgEngine &engine) {
    Salvar(campos);
    engine.CarregaConfiguracao();
    // The engine also returns -1 for an inactive host or a lack of recipients, so testing with the
    // active box unchecked gives this same error without any connection.
    if (engine.EnviaMensagens(kTextoMensagemTeste) < 1)
        return {false, QStringLiteral("Erro em [") + engine.host() + QLatin1Char(':') + campos.Porta +
                           QStringLiteral("] ao enviar mensagem.")};
    return {true, kMensagemTesteEnviada};
}

namespace {

QLineEdit *campo(QWidget *pai, const char *nome) {
    return nomeado(new QLineEdit(pai), QLatin1String(nome));
}

}  // namespace

TfrmTelaConfig::TfrmTelaConfig(TfrmMsgEngine &engine, QWidget *parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("frmTelaConfig"));
    setWindowTitle(QStringLiteral("Configuração"));
    auto *paginas = new QTabWidget(this);
    auto *pagina = new QWidget(paginas);
    paginas->addTab(pagina, QStringLiteral(" Email "));

    auto *conta = new QGroupBox(QStringLiteral(" Conta de Email para Envio "), pagina);
    chkAtivo_ = nomeado(new QCheckBox(QStringLiteral("Ativo"), conta), QStringLiteral("chkAtivo"));
    edtHost_ = campo(conta, "edtHost");
    edtPorta_ = campo(conta, "edtPorta");
    edtUsuario_ = campo(conta, "edtUsuario");
    edtSenha_ = campo(conta, "edtSenha");
    edtSenha_->setEchoMode(QLineEdit::Password);
    cxCheckBox1_ = nomeado(new QCheckBox(QStringLiteral("Mostra"), conta), QStringLiteral("cxCheckBox1"));
    cbxTLS_ = nomeado(new QComboBox(conta), QStringLiteral("cbxTLS"));
    // The position of an item is the number that is stored and that ModoTLS interprets, so the
    // order of the captions must match its cases.
    cbxTLS_->addItems(kLegendasTls);
    chkSSL_ = nomeado(new QCheckBox(QStringLiteral("SSL/TLS"), conta), QStringLiteral("chkSSL"));
    auto *btnTestar1 =
        nomeado(new QPushButton(QStringLiteral("Testar"), conta), QStringLiteral("btnTestar1"));
    // A form row takes a single field, so widgets that share a row are first joined in a layout of
    // their own.
    auto *senha = new QHBoxLayout;
    senha->addWidget(edtSenha_);
    senha->addWidget(cxCheckBox1_);
    auto *tls = new QHBoxLayout;
    tls->addWidget(cbxTLS_);
    tls->addWidget(chkSSL_);
    tls->addWidget(btnTestar1);
    auto *formConta = new QFormLayout(conta);
    formConta->addRow(chkAtivo_);
    formConta->addRow(QStringLiteral("Host SMTP:"), edtHost_);
    formConta->addRow(QStringLiteral("Porta:"), edtPorta_);
    formConta->addRow(QStringLiteral("Usuário:"), edtUsuario_);
    formConta->addRow(QStringLiteral("Senha:"), senha);
    formConta->addRow(QStringLiteral("TLS:"), tls);

    auto *recebimento = new QGroupBox(QStringLiteral(" Contas de email para recebimento "), pagina);
    edtEmail1_ = campo(recebimento, "edtEmail1");
    edtEmail2_ = campo(recebimento, "edtEmail2");
    edtEmail3_ = campo(recebimento, "edtEmail3");
    auto *formRecebimento = new QFormLayout(recebimento);
    formRecebimento->addRow(QStringLiteral("Email 1:"), edtEmail1_);
    formRecebimento->addRow(QStringLiteral("Email 2:"), edtEmail2_);
    formRecebimento->addRow(QStringLiteral("Email 3:"), edtEmail3_);

    auto *envio = new QGroupBox(QStringLiteral(" Email de envio (informe um email válido para o Host acima) "), pagina);
    edtNome_ = campo(envio, "edtNome");
    edtEmail_ = campo(envio, "edtEmail");
    auto *formEnvio = new QFormLayout(envio);
    formEnvio->addRow(QStringLiteral("Nome:"), edtNome_);
    formEnvio->addRow(QStringLiteral("Email:"), edtEmail_);

    auto *colunaPagina = new QVBoxLayout(pagina);
    colunaPagina->addWidget(conta);
    colunaPagina->addWidget(recebimento);
    colunaPagina->addWidget(envio);

    auto *btnSalvar = nomeado(new QPushButton(QStringLiteral("Salvar"), this), QStringLiteral("btnSalvar"));
    auto *btnFechar = nomeado(new QPushButton(QStringLiteral("Fechar"), this), QStringLiteral("btnFechar"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(paginas);
    coluna->addLayout(botoes);
    // The dialog keeps the size its contents ask for and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSalvar, &QPushButton::clicked, this, &TfrmTelaConfig::btnSalvarClick);
    connect(btnTestar1, &QPushButton::clicked, this, &TfrmTelaConfig::btnTestar1Click);
    connect(cxCheckBox1_, &QCheckBox::toggled, this, &TfrmTelaConfig::cxCheckBox1Click);
    // Closing discards edits that were not saved; a test, however, has already saved them.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the fields during construction and not when the dialog is shown, so it must come after
    // the widgets it writes to. Showing the same dialog again does not reload them.
    FormShow();
}

// If reading fails, the error is shown and the fields are filled from a default CamposTela, so the
// dialog stays usable.
void TfrmTelaConfig::FormShow() {
    CamposTela t;
    try {
        t = TelaConfig::FormShow();
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
    }
    const ConfiguracaoAlerta &v = t.valores;
    chkAtivo_->setChecked(v.HostAtivo);
    edtHost_->setText(v.HostSMTP);
    edtPorta_->setText(t.Porta);
    edtUsuario_->setText(v.Usuario);
    edtSenha_->clear();
    // Set directly, because unchecking a box that is already unchecked emits no toggled signal and
    // so would not run cxCheckBox1Click.
    edtSenha_->setEchoMode(QLineEdit::Password);
    cxCheckBox1_->setChecked(false);
    chkSSL_->setChecked(v.SSL);
    // A stored index without a matching item shows no selection. Saving then writes -1, which
    // ModoTLS treats as no TLS.
    cbxTLS_->setCurrentIndex(v.TLS >= 0 && v.TLS < cbxTLS_->count() ? v.TLS : -1);
    edtNome_->setText(v.NomeOrigem);
    edtEmail_->setText(v.EmailOrigem);
    edtEmail1_->setText(v.EmailDestino1);
    edtEmail2_->setText(v.EmailDestino2);
    edtEmail3_->setText(v.EmailDestino3);
}

// The port stays as typed text in t.Porta, leaving its conversion to Salvar; the number inside
// valores keeps its default until then.
CamposTela TfrmTelaConfig::campos() const {
    CamposTela t;
    ConfiguracaoAlerta &v = t.valores;
    v.HostAtivo = chkAtivo_->isChecked();
    v.HostSMTP = edtHost_->text();
    v.Usuario = edtUsuario_->text();
    v.SSL = chkSSL_->isChecked();
    v.TLS = cbxTLS_->currentIndex();
    v.NomeOrigem = edtNome_->text();
    v.EmailOrigem = edtEmail_->text();
    v.EmailDestino1 = edtEmail1_->text();
    v.EmailDestino2 = edtEmail2_->text();
    v.EmailDestino3 = edtEmail3_->text();
    t.Porta = edtPorta_->text();
    t.Senha = edtSenha_->text();
    return t;
}

// Success gives no message, and the dialog stays open in both cases.
void TfrmTelaConfig::btnSalvarClick() {
    try {
        TelaConfig::Salvar(campos());
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
    }
}

void TfrmTelaConfig::btnTestar1Click() {
    TelaConfig::Resultado resultado;
    try {
        resultado = TelaConfig::Testar(campos(), engine_);
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        // An exception has already been shown, so the result dialog below is left for tests that
        // ran to their end.
        return;
    }
    utility::Dialogo dialogo;
    dialogo.tipo = resultado.enviada ? utility::TipoDialogo::Informacao : utility::TipoDialogo::Erro;
    dialogo.texto = resultado.mensagem;
    utility::mostraDialogo(dialogo);
}

void TfrmTelaConfig::cxCheckBox1Click() {
    // Changes only how the text is displayed; the password itself is untouched.
    edtSenha_->setEchoMode(cxCheckBox1_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

}  // namespace qxs::monitor
