// The installation dialog, offscreen: its captions, the values it shows, and the values written back
// however it closes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "services/config/frm_config.h"
#include "settings/registry.h"
#include "testsupport/screenshot.h"

namespace qxs::services::config {
namespace {

TEST(FrmConfig, ShowsTheStoredValuesAndTheCloseButtonKeepsWhatItHolds) {
    ConfiguracaoServico inicial = ConfiguracaoServico::Le();
    // These defaults appear only while the machine key holds none of the three values, so the test
    // must start without them.
    EXPECT_EQ(inicial.Servidor, "127.0.0.1");
    EXPECT_EQ(inicial.Porta, "233");
    EXPECT_EQ(inicial.Numero_DN, "99999");

    TfrmConfig janela(inicial);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), "Configuração");
    auto *dn = janela.findChild<QLineEdit *>("edtDN");
    ASSERT_NE(dn, nullptr);
    ASSERT_NE(janela.findChild<QLineEdit *>("edtServidor"), nullptr);
    EXPECT_EQ(janela.findChild<QLineEdit *>("edtPorta")->text(), "233");
    EXPECT_EQ(janela.findChild<QPushButton *>("btnOk")->text(), "Ok");
    QStringList rotulos;
    for (const QLabel *l : janela.findChildren<QLabel *>()) rotulos << l->text();
    EXPECT_EQ(rotulos, QStringList({"Servidor:", "Porta:", "Número DN:"}));
    // The edit starts with "99999", and typing without clearing it would add to that text.
    dn->clear();
    // The leading zero shows that the number is kept as text all the way through the registry.
    QTest::keyClicks(dn, "01234");
    EXPECT_FALSE(qxs::testing::saveScreenshot("TfrmConfig", janela).isEmpty());
    // The window's close button.
    janela.close();
    // Rejected proves that the window closed without Ok, yet valores still returns what the edits
    // hold.
    EXPECT_EQ(janela.result(), QDialog::Rejected);
    janela.valores().Grava();
    const ConfiguracaoServico gravada = ConfiguracaoServico::Le();
    EXPECT_EQ(gravada.Numero_DN, "01234");
    EXPECT_EQ(gravada.Servidor, "127.0.0.1");
    EXPECT_EQ(settings::Registry(settings::Hive::Machine).readString("Software\\Qorv\\QxS", "Porta"),
              QString("233"));
}

TEST(FrmConfig, WithoutADisplayTheValuesAreWrittenBackAsRead) {
    // Both variables must go, since either one alone makes TemTela true; the modal dialog could
    // then open and wait for input.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(TemTela());
    // Just Servidor is stored beforehand, so the other two values checked below were written by
    // ConfiguraInstalacao from their defaults. The "99999" also requires that the "01234" stored
    // by the test above is no longer in the key.
    settings::Registry(settings::Hive::Machine).writeString("Software\\Qorv\\QxS", "Servidor", "10.0.0.9");
    ConfiguraInstalacao();
    const settings::Registry registro(settings::Hive::Machine);
    EXPECT_EQ(registro.readString("Software\\Qorv\\QxS", "Servidor"), QString("10.0.0.9"));
    EXPECT_EQ(registro.readString("Software\\Qorv\\QxS", "Porta"), QString("233"));
    EXPECT_EQ(registro.readString("Software\\Qorv\\QxS", "Numero_DN"), QString("99999"));
}

}  // namespace
}  // namespace qxs::services::config
