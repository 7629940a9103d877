// The shell's windows offscreen: the login dialog's keys and focus, the main window's menu and child forms,
// the viewer and the About box through the Qt presenter; each window's screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include "config/about_box.h"
#include "config/frm_login.h"
#include "config/frm_menu_principal.h"
#include "config/frm_reconcilia.h"
#include "config/frm_xml.h"
#include "config/janelas_qt.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"
#include "config/xml_logica.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::RespostasRoteirizadas;
using testing::ServidorAjustor;

// Fixture for the window tests: a database holding one user, ADM with password CERTA, user number
// 7, group 0, tied to branch 1 of company 2, so a login through the dialog can run to its end. The
// assertions stop the set-up at the first failed step, before later rows are tried.
class AjustorJanelaLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 0}));
        ASSERT_TRUE(base.empresa(2, 1, "12345"));
        ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
    }
    ServidorAjustor base;
};

// Runs five cases, each with its own dialog: plain Enter in any of the three fields tries the
// login, while Enter with Shift or Ctrl in the password field leaves the dialog open.
TEST_F(AjustorJanelaLogin, EnterInEachFieldTriesFocusStartsOnTheUserAndTheUserIsUpperCase) {
    const struct {
        const char *campo;
        Qt::KeyboardModifiers modificadores;
        bool tenta;
    } casos[] = {
        {"edtUsuario", Qt::NoModifier, true}, {"edtSenha", Qt::NoModifier, true},
        {"dtpData", Qt::NoModifier, true},    {"edtSenha", Qt::ShiftModifier, false},
        {"edtSenha", Qt::ControlModifier, false},
    };
    for (const auto &caso : casos) {
        // An accepted case leaves ADM in the session, so it is reset here; otherwise the cases
        // that expect an empty LoginUsuario would fail after it.
        base.apl = TAplQxS{};
        LoginLogica logica(base.conexao, base.apl, {[this] { return base.motor->DataBD(); }, {}});
        // With the session date equal to the database's, the accepted cases raise no date warning,
        // for which no answer is scripted in this test.
        logica.dtpData = base.motor->DataBD();
        TfrmLogin dialogo(logica);
        dialogo.show();
        // Keyboard focus belongs to the active window, so the focus check below has to wait until
        // the platform has activated the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        auto *usuario = dialogo.findChild<QLineEdit *>("edtUsuario");
        auto *senha = dialogo.findChild<QLineEdit *>("edtSenha");
        ASSERT_NE(usuario, nullptr);
        ASSERT_NE(senha, nullptr);
        EXPECT_TRUE(usuario->hasFocus());
        EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
        // Types 23 characters; the field keeps the first 15 and upper-cases them, hence
        // "ADM-USUARIO-MUI".
        QTest::keyClicks(usuario, "adm-usuario-muito-longo");
        EXPECT_EQ(usuario->text(), "ADM-USUARIO-MUI");
        // The field is already at its length limit, so "adm" could not be typed after the long
        // name.
        usuario->clear();
        QTest::keyClicks(usuario, "adm");
        EXPECT_EQ(usuario->text(), "ADM");
        QTest::keyClicks(senha, "certa");
        // The key goes straight to the named widget, whichever widget holds the focus after the
        // typing above.
        QTest::keyClick(dialogo.findChild<QWidget *>(caso.campo), Qt::Key_Return, caso.modificadores);
        // Both conditions are needed for a finished login: the dialog was accepted and it is gone
        // from the screen. Where no attempt is expected, the pair must be false.
        EXPECT_EQ(dialogo.result() == QDialog::Accepted && !dialogo.isVisible(), caso.tenta) << caso.campo;
        // The session shows whether a login really ran: the field texts are the same in all cases,
        // but LoginUsuario is filled just where Enter was to try.
        EXPECT_EQ(base.apl.LoginUsuario, caso.tenta ? "ADM" : "") << caso.campo;
    }
}

// Follows the refused path: no date, a wrong password that leaves the dialog usable, then Cancel,
// checked both on the dialog and in the logic behind it.
TEST_F(AjustorJanelaLogin, AWrongPasswordKeepsTheDialogOpenAndTheDateMayBeEmpty) {
    LoginLogica logica(base.conexao, base.apl, {});
    // A missing date must appear as an unchecked box with its date field disabled, instead of as
    // some default date.
    logica.dtpData = std::nullopt;
    logica.lblVersoes = "Versão 1.3.0";
    TfrmLogin dialogo(logica);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    EXPECT_FALSE(dialogo.findChild<QCheckBox *>("chkData")->isChecked());
    EXPECT_FALSE(dialogo.findChild<QDateEdit *>("dtpData")->isEnabled());
    EXPECT_EQ(dialogo.findChild<QLabel *>("lblVersoes")->text(), "Versão 1.3.0");
    QTest::keyClicks(dialogo.findChild<QLineEdit *>("edtUsuario"), "adm");
    QTest::keyClicks(dialogo.findChild<QLineEdit *>("edtSenha"), "errada");
    // Taken before the click, so the image shows the filled dialog without a message over it.
    qxs::testing::saveScreenshot("ajustor_login", dialogo);
    EXPECT_TRUE(qxs::testing::noElidedGridText(dialogo));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(dialogo));
    {
        RespostasRoteirizadas respostas;
        // The answer has to be queued before the click, since the click opens the message. The
        // enclosing block limits the script to this one attempt.
        respostas.mensagem(kUsuarioSenhaInvalida);
        dialogo.findChild<QPushButton *>("btnOk")->click();
    }
    EXPECT_TRUE(dialogo.isVisible());
    // One refusal counts as one attempt and leaves the state open; it takes more of them for the
    // logic to cancel by itself.
    EXPECT_EQ(logica.Tentativas, 1);
    EXPECT_EQ(dialogo.findChild<QLineEdit *>("edtSenha")->text(), "ERRADA");  // criterion 0: upper-cased
    dialogo.findChild<QPushButton *>("btnCancelar")->click();
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    // Cancel must reach the logic as well as the dialog result, because LoginLogica's caller reads
    // the outcome from its state.
    EXPECT_EQ(logica.estado(), LoginLogica::Estado::Cancelado);
}

// Closes the next modal window that opens after handing it to the action.
void aoAbrir(std::function<void(QWidget &)> acao) {
    // Allocated on the heap because it has to outlive this function: it fires later, inside the
    // modal window's own event loop, and deletes itself at the end.
    auto *relogio = new QTimer;
    // An interval of zero fires on each pass of the event loop, so the window is caught soon after
    // it opens without guessing a delay.
    relogio->setInterval(0);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao] {
        QWidget *janela = QApplication::activeModalWidget();
        // The timer keeps running until a modal window exists and is visible; an action run
        // earlier could see a window that is not laid out yet.
        if (janela == nullptr || !janela->isVisible()) return;
        // Stopped before the action, which may process events itself; a timer still running could
        // then start the action a second time on the same window.
        relogio->stop();
        acao(*janela);
        // Closing the window ends its modal loop and lets the blocked call in the test return.
        janela->close();
        // Deferred deletion, because this code runs inside a signal of the timer that is being
        // deleted.
        relogio->deleteLater();
    });
    relogio->start();
}

// Goes through the real modal path: a timer armed beforehand inspects the viewer while mostraXML
// is blocked, and copies out the texts that are compared after it returns.
TEST(AjustorVisualizador, TheSentDocumentIndentedAndAnEmptyReceivedTabThroughTheQtPresenter) {
    instalaJanelasAjustor();
    qxs::testing::TempDir pasta;
    const QString enviado = pasta.write("Enviado/1.xml", "<MESSAGE><COMMAND><REQUEST NAME=\"AliveTest\"/></COMMAND></MESSAGE>");
    QString envio, retorno, classe;
    // Has to be armed before mostraXML, which blocks while the window is open. The captures by
    // reference stay valid because the locals outlive that call.
    aoAbrir([&](QWidget &janela) {
        classe = janela.metaObject()->className();
        EXPECT_EQ(janela.windowTitle(), "XML de Envio e Retorno");
        auto *abas = janela.findChild<QTabWidget *>();
        // A failed ASSERT leaves just this lambda; the timer callback then still closes the
        // window, so the test fails instead of hanging.
        ASSERT_NE(abas, nullptr);
        EXPECT_EQ(abas->tabText(0), "XML Envio");
        EXPECT_EQ(abas->tabText(1), "XML Retorno");
        envio = janela.findChild<QPlainTextEdit *>("wb1")->toPlainText();
        retorno = janela.findChild<QPlainTextEdit *>("wb2")->toPlainText();
        EXPECT_TRUE(janela.findChild<QPlainTextEdit *>("wb1")->isReadOnly());
        QStringList botoes;
        // Collects all button captions, so the comparison also fails if an additional button
        // appears.
        for (const auto *botao : janela.findChildren<QPushButton *>()) botoes.append(botao->text());
        EXPECT_EQ(botoes, QStringList({"Fechar"}));
        qxs::testing::saveScreenshot("ajustor_xml", janela);
        EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
        EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
    });
    // The second path was not written to the folder, so the viewer meets a missing received file
    // and must show an empty tab.
    mostraXML(enviado, pasta.file("Recebido/1.xml"));
    // Removes the presenter installed at the start, which would otherwise stay in place for later
    // tests of the same program.
    defineApresentadorModal({});
    EXPECT_EQ(classe, "qxs::config::TfrmXML");
    // The one-line document comes back with two spaces per level, a space before the closing slash
    // and a line break at the end.
    EXPECT_EQ(envio, "<MESSAGE>\n  <COMMAND>\n    <REQUEST NAME=\"AliveTest\" />\n  </COMMAND>\n</MESSAGE>\n");
    EXPECT_EQ(retorno, "");
}

// The version label is empty after construction and filled once the box is shown, so the text is
// checked on both sides of show().
TEST(AjustorSobre, TheVersionLabelWhenShown) {
    TAboutBox sobre;
    EXPECT_EQ(sobre.findChild<QLabel *>("Version")->text(), "");
    sobre.show();
    EXPECT_EQ(sobre.windowTitle(), "Sobre");
    EXPECT_EQ(sobre.findChild<QLabel *>("Version")->text(), "Versão 1.3.0");
    EXPECT_EQ(sobre.findChild<QLabel *>("ProductName")->text(), "Ajustor");
    qxs::testing::saveScreenshot("ajustor_sobre", sobre);
    EXPECT_TRUE(qxs::testing::noElidedGridText(sobre));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(sobre));
    sobre.findChild<QPushButton *>("OKButton")->click();
    EXPECT_FALSE(sobre.isVisible());
}

// Checks the grid filter and the way the chosen action travels back: the form starts from the
// action in the logic and writes the user's choice into it on accept.
TEST(AjustorReconciliaJanela, FieldsOnlyChangedOnesAndTheChosenAction) {
    // Two fields, of which the flag marks just DES_PROCESSO as changed; the starting action is
    // Skip.
    ReconciliaLogica logica{"violation of PRIMARY or UNIQUE KEY constraint", "Alteração",
                            {{"PROCESSO", "A", "A", false}, {"DES_PROCESSO", "a", "b", true}},
                            dataset::ReconcileAction::Skip};
    TReconcileErrorForm janela(logica);
    janela.show();
    auto *grade = janela.findChild<QTableWidget *>("grdCampos");
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->rowCount(), 2);
    // Row 1 is the second field, DES_PROCESSO. Column 0 holds the name, columns 1 and 2 the two
    // values to compare.
    EXPECT_EQ(grade->item(1, 1)->text(), "a");
    EXPECT_EQ(grade->item(1, 2)->text(), "b");
    janela.findChild<QCheckBox *>("chkAlterados")->setChecked(true);
    // Fatal on purpose: with no row left, item(0, 0) would be null and the next line would
    // dereference it.
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 0)->text(), "DES_PROCESSO");
    QStringList acoes;
    QRadioButton *cancelar = nullptr;
    for (auto *opcao : janela.findChildren<QRadioButton *>()) {
        // A star marks the checked option, so one list comparison covers captions, order and the
        // initial choice: "Ignorar*" stands for Skip.
        acoes.append(opcao->text() + (opcao->isChecked() ? "*" : ""));
        if (opcao->text() == "Cancelar") cancelar = opcao;
    }
    EXPECT_EQ(acoes, QStringList({"Ignorar*", "Cancelar", "Corrigir", "Atualizar", "Mesclar"}));
    ASSERT_NE(cancelar, nullptr);
    cancelar->click();
    qxs::testing::saveScreenshot("ajustor_reconcilia", janela);
    EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
    janela.accept();
    // The logic began with Skip, so Cancel here proves that the clicked option was carried over.
    EXPECT_EQ(logica.acao, dataset::ReconcileAction::Cancel);
}

// Adds to the login fixture what the main window needs to start unattended: menu rows, connection
// files, a password file for the command line, and a menu table with two child forms made of plain
// labels.
class AjustorJanelaPrincipal : public AjustorJanelaLogin {
protected:
    void SetUp() override {
        AjustorJanelaLogin::SetUp();
        // Each tuple is menu code, caption and parent code. A parent of 0 is stored as null, which
        // makes "Ajuda" a top-level entry.
        for (const auto &[menu, descricao, pai] :
             {std::tuple{45010, "Cadastros", 45009}, {45011, "Processos", 45010}, {45012, "-", 45010},
              {45013, "WebServices", 45010}, {45040, "Sair", 45009}, {990000, "Ajuda", 0}, {999000, "Sobre", 990000}})
            ASSERT_TRUE(base.executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (:M, :D, :P, 'S')",
                                     {{"M", dataset::FieldType::Integer, db::Value(menu)},
                                      {"D", dataset::FieldType::String, db::Value(QString(descricao))},
                                      {"P", dataset::FieldType::Integer, pai ? db::Value(pai) : db::Value()}}));
        base.escreveArquivosConexao(pasta.path());
        const QString senha = pasta.write("senha", "certa\n");
        ::chmod(senha.toLocal8Bit().constData(), 0600);
        opcoes.pasta = pasta.path();
        // The "@file" form logs in without the dialog. It needs the file mode set above, since a
        // password file that others can read is refused.
        opcoes.argumentos = {"adm", "@" + senha};
        opcoes.conexao = ServidorAjustor::opcoesConexao();
        tabela.filho(45011, "TfrmProcessos", [this](ContextoAjustor &contexto) {
            // Runs when the form is created, which shows that the login was complete before a
            // child form received the context.
            EXPECT_EQ(contexto.apl.LoginUsuario, "ADM");
            // Counts constructions, which lets the test tell a form brought forward from one built
            // again.
            ++criados;
            auto *formulario = new QLabel("Processos");
            formulario->setWindowTitle("Manutenção Processos");
            return formulario;
        });
        tabela.filho(45013, "TfrmWebServices", [](ContextoAjustor &) {
            auto *formulario = new QLabel("WebServices");
            formulario->setWindowTitle("WebServices");
            return formulario;
        });
    }
    QAction *acao(QWidget &janela, qint32 codigo) {
        // Relies on the actions being named "act" plus the menu code, for instance act45011.
        return janela.findChild<QAction *>(QStringLiteral("act%1").arg(codigo));
    }

    qxs::testing::TempDir pasta;
    OpcoesAjustor opcoes;
    TabelaMenu tabela;
    int criados = 0;
};

// Walks through one session: start, frame size, menu bar, opening, re-activating and closing child
// forms, then the exit entry. Each step builds on the windows the previous one left open.
TEST_F(AjustorJanelaPrincipal, MenuBarChildFormsBroughtForwardAndTheEnd) {
    TfrmMenuPrincipal janela(opcoes, tabela);
    // Connected before the start, so that an end signalled during start-up would also be counted.
    QSignalSpy fim(&janela, &TfrmMenuPrincipal::fim);
    janela.show();
    janela.FormShow();
    ASSERT_EQ(janela.inicio(), MenuPrincipalLogica::Inicio::Trabalhando);
    EXPECT_EQ(janela.windowTitle(), "Configuração de Serviços de Integração");
    // The offscreen screen is narrower than 1030 pixels: 97 % of its width, 90 % of its height.
    const QRect tela = janela.screen()->geometry();
    // Guards the next check, whose percentages hold for a narrow screen. A screen of 800 by 600
    // would give 776 by 540.
    ASSERT_LT(tela.width(), 1030);
    EXPECT_EQ(janela.size(), QSize(tela.width() * 97 / 100, tela.height() * 90 / 100));
    EXPECT_TRUE(janela.findChild<QLabel *>("stbPrincipal")->text().endsWith("]   Usuário -> [vesk]  [Conexão OK]"));

    // The bar: the submenu "Cadastros" with its entries and separator, "Sair", the help submenu.
    QStringList barra;
    for (QAction *a : janela.menuBar()->actions()) barra.append(a->text());
    // "Cadastros" and "Sair" have parent 45009, which has no row of its own, and still land on the
    // bar; "Ajuda" gets there through its null parent.
    EXPECT_EQ(barra, QStringList({"Cadastros", "Sair", "Ajuda"}));
    const QMenu *cadastros = janela.menuBar()->actions().front()->menu();
    ASSERT_NE(cadastros, nullptr);
    QStringList entradas;
    // The row whose caption is "-" must have become a real separator, not an entry that shows a
    // dash.
    for (QAction *a : cadastros->actions()) entradas.append(a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(entradas, QStringList({"Processos", "-", "WebServices"}));

    acao(janela, 45011)->trigger();
    acao(janela, 45013)->trigger();
    ASSERT_EQ(janela.area()->subWindowList().size(), 2);
    // A child opens wider and taller than its own small size: at nine tenths of the frame's area.
    const QSize area = janela.area()->viewport()->size();
    for (const QMdiSubWindow *filho : janela.area()->subWindowList())
        EXPECT_EQ(filho->size(), area * 9 / 10) << filho->objectName().toStdString();
    // The form opened last is active, so the next trigger has to change the active window for the
    // check after it to hold.
    EXPECT_EQ(janela.area()->activeSubWindow()->objectName(), "TfrmWebServices");
    acao(janela, 45011)->trigger();  // brought forward, not doubled
    EXPECT_EQ(janela.area()->subWindowList().size(), 2);
    EXPECT_EQ(janela.area()->activeSubWindow()->objectName(), "TfrmProcessos");
    // Still one construction after two triggers of 45011: the second reused the open window.
    EXPECT_EQ(criados, 1);
    janela.resize(900, 600);
    QTest::qWait(20);  // the menu bar's and the child windows' layout
    qxs::testing::saveScreenshot("ajustor_menu_principal", janela);
    EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
    janela.area()->activeSubWindow()->close();
    // Closing just posts the child's deletion. Without delivering that event here, the closed
    // window could still be in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(janela.area()->subWindowList().size(), 1);
    acao(janela, 45011)->trigger();  // closed: a new one
    EXPECT_EQ(criados, 2);
    EXPECT_EQ(janela.area()->subWindowList().size(), 2);

    // Closing a child form must not end the program; up to here no end was signalled.
    EXPECT_EQ(fim.count(), 0);
    acao(janela, 45040)->trigger();
    ASSERT_EQ(fim.count(), 1);
    // The signal's argument is the exit code: 0 for a normal end through the menu.
    EXPECT_EQ(fim.front().front().toInt(), 0);
}

// A password written openly on the command line is refused; the start then signals its end with
// code 1 and builds no menu.
TEST_F(AjustorJanelaPrincipal, AFailedStartEndsWithCode1) {
    opcoes.argumentos = {"adm", "certa"};
    RespostasRoteirizadas respostas;
    // Queued before FormShow, because the refusal is shown during that call.
    respostas.mensagem("Senha na linha de comando não é aceita: use - (entrada padrão) ou @arquivo (arquivo que só o "
                       "dono pode ler).");
    TfrmMenuPrincipal janela(opcoes, tabela);
    QSignalSpy fim(&janela, &TfrmMenuPrincipal::fim);
    janela.FormShow();
    ASSERT_EQ(fim.count(), 1);
    EXPECT_EQ(fim.front().front().toInt(), 1);
    EXPECT_TRUE(janela.menuBar()->actions().isEmpty());
}

}  // namespace
}  // namespace qxs::config
