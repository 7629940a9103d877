// The settings dialog offscreen: filled from the settings, "Testar" saving first and telling the result,
// "Mostra" switching the password's echo.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "monitor/alert_settings.h"
#include "monitor/tela_config.h"
#include "settings/registry.h"
#include "smtp_servidor.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"

namespace qxs::monitor {
namespace {

// Searches by object name at any depth under the window. A name or type that matches nothing is
// recorded as a failure with the name, but the null still comes back, because EXPECT_NE does not
// end the test.
template <typename T>
T *filho(const QWidget &janela, const char *nome) {
    T *w = janela.findChild<T *>(QLatin1String(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Clears the field first, since the form may have filled it from the settings, and then sends key
// events, so that the text passes through the control's own input handling as an operator's typing
// would.
void escreve(const QWidget &janela, const char *nome, const QString &texto) {
    QLineEdit *edit = filho<QLineEdit>(janela, nome);
    edit->clear();
    QTest::keyClicks(edit, texto);
}

// Each test starts without stored alert settings, and the dialogs raised while it runs are
// collected in `mostrados`. That list is declared before the presenter because the presenter's
// function writes to it, so it is also destroyed later.
class TelaConfigTest : public ::testing::Test {
protected:
    void SetUp() override { settings::Registry(settings::Hive::User).deleteKey(QString::fromLatin1(kChaveAlerta)); }
    QStringList mostrados;
    // Answers with the dialog's default button, so no modal window waits for a click that nobody
    // makes offscreen.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        mostrados << d.texto;
        return d.padrao;
    }};
};

TEST_F(TelaConfigTest, FormShowFillsTheControls) {
    ConfiguracaoAlerta c;
    c.HostAtivo = true;
    c.HostSMTP = "smtp.revenda.com.br";
    c.Porta = 465;
    c.Usuario = "alertas";
    c.SSL = true;
    // The value 2 is what the combo box is expected to show as "Implícito".
    c.TLS = 2;
    c.NomeOrigem = "Monitor";
    c.EmailOrigem = "monitor@revenda.com.br";
    c.EmailDestino2 = "ti@revenda.com.br";
    // Stored before the dialog exists, as the form is filled from what is saved. A password has to
    // be stored here, or the empty edtSenha checked below would prove nothing.
    gravaConfiguracaoAlerta(c, "guardada");
    TfrmMsgEngine engine;
    TfrmTelaConfig tela(engine);
    tela.show();
    EXPECT_EQ(tela.windowTitle(), "Configuração");
    EXPECT_TRUE(filho<QCheckBox>(tela, "chkAtivo")->isChecked());
    EXPECT_EQ(filho<QLineEdit>(tela, "edtHost")->text(), "smtp.revenda.com.br");
    EXPECT_EQ(filho<QLineEdit>(tela, "edtPorta")->text(), "465");
    EXPECT_EQ(filho<QLineEdit>(tela, "edtUsuario")->text(), "alertas");
    EXPECT_EQ(filho<QLineEdit>(tela, "edtSenha")->text(), "") << "the stored password is never shown";
    EXPECT_TRUE(filho<QCheckBox>(tela, "chkSSL")->isChecked());
    EXPECT_EQ(filho<QComboBox>(tela, "cbxTLS")->currentText(), "Implícito");
    EXPECT_EQ(filho<QLineEdit>(tela, "edtEmail2")->text(), "ti@revenda.com.br");
    EXPECT_EQ(filho<QLineEdit>(tela, "edtNome")->text(), "Monitor");

    // "Mostra" shows only what is typed.
    QLineEdit *senha = filho<QLineEdit>(tela, "edtSenha");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    // Typed while the echo is still hidden, so the checks after the click show that switching the
    // echo keeps the text.
    QTest::keyClicks(senha, "nova");
    QTest::mouseClick(filho<QCheckBox>(tela, "cxCheckBox1"), Qt::LeftButton);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(senha->text(), "nova");
    QTest::mouseClick(filho<QCheckBox>(tela, "cxCheckBox1"), Qt::LeftButton);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(qxs::testing::saveScreenshot("monitor_tela_config", tela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(tela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(tela));
}

TEST_F(TelaConfigTest, TestarSavesAndTellsTheResult) {
    // The server asks for this login, so the message received at the end also shows that the typed
    // user and password were used.
    testing::ServidorSmtp servidor(testing::ModoServidor::Plano, "alertas", "certa");
    ASSERT_TRUE(servidor.iniciou()) << servidor.erro().toStdString();
    TfrmMsgEngine engine;
    TfrmTelaConfig tela(engine);
    tela.show();
    escreve(tela, "edtHost", "127.0.0.1");
    escreve(tela, "edtPorta", QString::number(servidor.porta()));
    escreve(tela, "edtUsuario", "alertas");
    escreve(tela, "edtSenha", "certa");
    escreve(tela, "edtEmail", "monitor@revenda.com.br");
    escreve(tela, "edtEmail1", "ti@revenda.com.br");

    // "Ativo" unchecked: saved, then the error text with the host and the port field.
    QTest::mouseClick(filho<QPushButton>(tela, "btnTestar1"), Qt::LeftButton);
    EXPECT_EQ(mostrados, QStringList{"Erro em [127.0.0.1:" + QString::number(servidor.porta()) +
                                     "] ao enviar mensagem."});
    // Read back from the stored settings, not from the form: the values are kept even though the
    // sending failed.
    EXPECT_EQ(leConfiguracaoAlerta().HostSMTP, "127.0.0.1");
    EXPECT_EQ(leConfiguracaoAlerta().Senha, "certa");
    EXPECT_TRUE(servidor.mensagens().isEmpty());

    // The list accumulates; without this the comparison below would also meet the first press's
    // error text. Ticking "Ativo" is then the one change between the failing press and the
    // successful one.
    mostrados.clear();
    filho<QCheckBox>(tela, "chkAtivo")->click();
    QTest::mouseClick(filho<QPushButton>(tela, "btnTestar1"), Qt::LeftButton);
    EXPECT_EQ(mostrados, QStringList{"Mensagem teste enviada. Verifique email(s) de recebimento!"});
    EXPECT_TRUE(leConfiguracaoAlerta().HostAtivo);
    EXPECT_EQ(leConfiguracaoAlerta().EmailOrigem, "monitor@revenda.com.br");
    EXPECT_EQ(leConfiguracaoAlerta().EmailDestino1, "ti@revenda.com.br");
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().corpo.trimmed(), "Mensagem de teste");
    EXPECT_EQ(recebidas.first().destinatarios, QStringList{"ti@revenda.com.br"});
}

}  // namespace
}  // namespace qxs::monitor
