// The window of Colektrix, offscreen: captions, the enabling rules, the server started and stopped, the
// error dialogs and the browser address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include "colektrix/form2.h"
#include "collector/answers.h"
#include "testsupport/free_port.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"
#include "utility/dialogs.h"

namespace qxs::colektrix {
namespace {

// Records the addresses that Open Browser hands the desktop.
class Navegador : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    // QDesktopServices finds this slot by the text "abre", so its name, its QUrl parameter and its
    // place under "public slots" must stay in step with the setUrlHandler call.
    void abre(const QUrl &url) { abertos << url; }
};

// Each test gets a new window. Member order matters: the folder and the dialog presenter are built
// before the window, whose profile takes the folder's path, and are destroyed after it.
class JanelaColektrix : public ::testing::Test {
protected:
    qxs::testing::TempDir pasta;
    QStringList dialogos;
    // Keeps each dialog's text and answers Ok at once, so a test goes on without anyone clicking
    // and can check the messages afterwards.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
    TForm2 janela{collector::ModuleProfile::standalone(pasta.path())};

    // Looks the button up by its object name; an unknown name gives null, which the callers
    // dereference unchecked.
    QPushButton *botao(const char *nome) { return janela.findChild<QPushButton *>(nome); }
    QLineEdit *porta() { return janela.findChild<QLineEdit *>("EditPort"); }
    // The logic and the widgets must agree: Start and the port field are enabled only while the
    // server is inactive, Stop only while it is active.
    void estado(bool ativo) {
        EXPECT_EQ(janela.logica().ativo(), ativo);
        EXPECT_EQ(botao("ButtonStart")->isEnabled(), !ativo);
        EXPECT_EQ(botao("ButtonStop")->isEnabled(), ativo);
        EXPECT_EQ(porta()->isEnabled(), !ativo);
    }
    // An empty string stands for no answer, which is how the test sees that the server has
    // stopped.
    QString paginaInicial(int numero) {
        httplib::Client cliente("127.0.0.1", numero);
        const auto r = cliente.Get("/");
        return r ? QString::fromStdString(r->body) : QString();
    }
};

TEST_F(JanelaColektrix, CaptionsAndTheServerStartedAndStopped) {
    janela.show();
    EXPECT_EQ(janela.windowTitle(), "Form2");
    EXPECT_EQ(botao("ButtonStart")->text(), "Start");
    EXPECT_EQ(botao("ButtonStop")->text(), "Stop");
    EXPECT_EQ(botao("ButtonOpenBrowser")->text(), "Open Browser");
    EXPECT_EQ(porta()->text(), "8080");
    bool rotulo = false;
    for (const QLabel *l : janela.findChildren<QLabel *>()) rotulo = rotulo || l->text() == "Port";
    EXPECT_TRUE(rotulo);
    estado(false);  // the server does not start by itself

    const int numero = qxs::testing::freePort();
    porta()->setText(QString::number(numero));
    QTest::mouseClick(botao("ButtonStart"), Qt::LeftButton);
    estado(true);
    // The client blocks this thread and no event loop runs meanwhile, so the server has to answer
    // without help from the window's thread.
    EXPECT_EQ(paginaInicial(numero), collector::kPaginaPadrao);
    {
        // The body limit of the web server's deployment: larger gets 413.
        httplib::Client cliente("127.0.0.1", numero);
        const auto grande = cliente.Post("/ShopData", std::string(kTamanhoMaximoCorpo + 1, 'x'), "text/xml");
        ASSERT_TRUE(grande);
        EXPECT_EQ(grande->status, 413);
    }
    EXPECT_FALSE(qxs::testing::saveScreenshot("colektrix", janela).isEmpty());

    QTest::mouseClick(botao("ButtonStop"), Qt::LeftButton);
    estado(false);
    EXPECT_EQ(paginaInicial(numero), QString());
    // Starting again with the same number shows that Stop released the port.
    QTest::mouseClick(botao("ButtonStart"), Qt::LeftButton);
    estado(true);
    EXPECT_EQ(paginaInicial(numero), collector::kPaginaPadrao);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
}

TEST_F(JanelaColektrix, APortThatIsNoNumberOrInUseIsShownAndTheServerStaysInactive) {
    porta()->setText("abc");
    QTest::mouseClick(botao("ButtonStart"), Qt::LeftButton);
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_EQ(dialogos[0], "'abc' não é um valor inteiro válido");
    estado(false);

    QTcpServer ocupante;
    // Port 0 lets the system choose a free port. The listener holds it until the test ends, so the
    // window's own attempt to listen there has to fail.
    ASSERT_TRUE(ocupante.listen(QHostAddress::AnyIPv4, 0));
    porta()->setText(QString::number(ocupante.serverPort()));
    QTest::mouseClick(botao("ButtonStart"), Qt::LeftButton);
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_TRUE(dialogos[1].contains(QString::number(ocupante.serverPort()))) << dialogos[1].toStdString();
    estado(false);
}

TEST_F(JanelaColektrix, OpenBrowserStartsWhenNeededAndNeverRestarts) {
    Navegador navegador;
    QDesktopServices::setUrlHandler("http", &navegador, "abre");
    const int numero = qxs::testing::freePort();
    porta()->setText(QString::number(numero));
    QTest::mouseClick(botao("ButtonOpenBrowser"), Qt::LeftButton);
    estado(true);
    QTest::mouseClick(botao("ButtonOpenBrowser"), Qt::LeftButton);  // running: no restart, no dialog
    estado(true);
    // The handler is global to the process and points at a local object. It is removed before the
    // first ASSERT, which could leave the function early and keep the pointer registered.
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(navegador.abertos.size(), 2);
    EXPECT_EQ(navegador.abertos[1], QUrl(QStringLiteral("http://localhost:%1").arg(numero)));
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(paginaInicial(numero), collector::kPaginaPadrao);
}

}  // namespace
}  // namespace qxs::colektrix

#include "form2_test.moc"
