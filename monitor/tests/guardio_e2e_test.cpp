// Guardio against the application server Mestrio on the embedded database: the login's rules, the sessions
// listed (those without a user name left out), the kick, the SQL trace written to its file and handed to the
// editor, the refresh interval, the server's start time and process count.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QTableView>

#include "common/ferrix_client.h"
#include "config/frm_login.h"
#include "config/login_logica.h"
#include "config/senha_linha_comando.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"
#include "monitor/guardio.h"
#include "monitor/guardio_janela.h"
#include "settings/registry.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"
#include "testsupport/window_checks.h"

namespace qxs::monitor {
namespace {

using config::JanelaModal;
using config::LoginLogica;
using config::RespostaModal;
using config::kJanelaLogin;
using config::kUsuarioSenhaInvalida;
using config::testing::RespostasRoteirizadas;
using config::testing::ServidorAjustor;

// Returns only the permission bits, so a plain file with mode 0100600 gives 0600. A failed stat
// gives 0, which makes a comparison with 0600 fail for a missing file too.
mode_t modo(const QString &caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// The login window answered with attempts (login, password) until the dialog closes.
std::function<RespostaModal(JanelaModal &)> tentativas(QList<std::pair<QString, QString>> lista) {
    // The list is captured by value because the returned function runs later, when the window
    // opens, after the parameter of tentativas is gone. The logic travels in a std::any that must
    // hold exactly a LoginLogica pointer; another type makes any_cast throw.
    return [lista](JanelaModal &j) {
        auto *login = std::any_cast<LoginLogica *>(j.logica);
        for (const auto &[usuario, senha] : lista) {
            login->defineUsuario(usuario);
            login->edtSenha = senha;
            login->btnOkClick();
            // Attempts left in the list are dropped once the window leaves Aberto. In the
            // inactive-user case of LoginRules the first pair already ends the dialog, so the
            // valid OPERADOR pair behind it is not tried.
            if (login->estado() != LoginLogica::Estado::Aberto) break;
        }
        // Running out of attempts while the window is still Aberto counts as not accepted, the
        // same as a refusal.
        return RespostaModal{login->estado() == LoginLogica::Estado::Ok, {}, 0};
    };
}

// Gives each test its own server, connection files and trace folder. Tests that need the window
// call inicia; LoginRules and the command-line test build their own GuardioLogica from opcoes
// instead.
class GuardioE2e : public ::testing::Test {
protected:
    // The third value of a user is the id that the company links below refer to. Users 1, 2 and 4
    // are linked and user 3 is not, which makes SEMEMPRESA the case without company rows. INATIVO
    // does have a link, so its refusal can come only from its "N" flag.
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        base.escreveArquivosConexao(pasta.path());
        ASSERT_TRUE(base.usuario({"OPERADOR", "SEGREDO", 1}));
        ASSERT_TRUE(base.usuario({"MINUSCULO", "segredo", 2}));
        ASSERT_TRUE(base.usuario({"SEMEMPRESA", "X1", 3}));
        ASSERT_TRUE(base.usuario({"INATIVO", "X2", 4, 0, "N"}));
        ASSERT_TRUE(base.empresa(1, 1));
        ASSERT_TRUE(base.empresa(2, 3));
        for (const qint32 u : {1, 2, 4}) ASSERT_TRUE(base.usuarioEmpresa(u, 1, 1, "N"));
        // User 1 now has an "N" link to company 1 and an "s" link to company 2. LoginRules expects
        // company 2 and reseller 3, so the lower-case flag has to count as the default.
        ASSERT_TRUE(base.usuarioEmpresa(1, 2, 3, "s"));
        ASSERT_TRUE(base.usuarioEmpresa(2, 2, 3, "S"));
    }
    // The connection files and the traces live in separate folders, so a test can look for trace
    // files without meeting the configuration. The address comes from a fixed function, which
    // keeps the result independent of the machine's network.
    OpcoesGuardio opcoes(QStringList argumentos = {}) const {
        OpcoesGuardio o;
        o.pasta = pasta.path();
        o.pastaTrace = pastaTrace.path();
        o.argumentos = std::move(argumentos);
        o.ip = client::TIdIPWatch::Opcoes{[] { return QStringLiteral("10.0.0.5"); }, std::chrono::milliseconds(1000),
                                          QString()};
        return o;
    }
    // Guardio started and logged in as OPERADOR.
    void inicia() {
        // The window keeps a reference to the logic, so the logic is built first and must outlive
        // it.
        logica = std::make_unique<GuardioLogica>(opcoes());
        janela = std::make_unique<TfrmPrincipal>(*logica);
        // Taken before show and FormShow, which may resize the window on a narrow screen. The
        // layout tests go back to this size before they measure the columns.
        tamanhoProprio = janela->size();
        RespostasRoteirizadas respostas;
        // The login is answered in lower case although SetUp stored both values in upper case;
        // LoginRules covers that this is accepted.
        respostas.janela(kJanelaLogin, tentativas({{"operador", "segredo"}}));
        janela->show();
        ASSERT_TRUE(janela->FormShow());
        // With the timer stopped, the list and the status panel change only when a test asks for
        // it. A tick in the middle of a test could reload the rows while their cursor is in use.
        logica->Timer1().stop();
    }
    // Reads the rows already loaded and does not ask the server again, so the result is as fresh
    // as the last refresh. The data set's cursor is left past the last row.
    QStringList nomesListados() {
        QStringList nomes;
        dataset::ClientDataSet &cds = logica->dm()->cdsUsuarios;
        for (cds.first(); !cds.eof(); cds.next()) nomes << cds.field("USER_NAME").asString();
        return nomes;
    }
    // Finds the session's id by its program name in the loaded rows and leaves the cursor on that
    // row. An absent name gives nullopt, which the trace test checks before it builds a file name
    // from the id.
    std::optional<qint32> idDe(const QString &nome) {
        dataset::ClientDataSet &cds = logica->dm()->cdsUsuarios;
        if (!cds.locate("USER_NAME", db::Value(nome))) return std::nullopt;
        return qint32(cds.field("ID").asInteger());
    }

    ServidorAjustor base;
    qxs::testing::TempDir pasta;
    qxs::testing::TempDir pastaTrace;
    std::unique_ptr<GuardioLogica> logica;
    // Declared after logica so that it is destroyed before it; the window refers to the logic
    // until its end.
    std::unique_ptr<TfrmPrincipal> janela;
    QSize tamanhoProprio;  // the window's size before the start-up's rule for narrow screens
};

// Each case goes through the whole start-up with a fresh GuardioLogica, so failures counted in one
// case cannot carry over to the next. Only the database rows from SetUp are shared.
TEST_F(GuardioE2e, LoginRules) {
    const struct {
        const char *caso;
        QList<std::pair<QString, QString>> tentativas;
        QStringList mensagens;
        bool entra;
        // Both stay 0 when the login fails, so the same comparison also shows that a refused user
        // leaves no company behind.
        qint32 empresa, revenda;
    } casos[] = {
        {"the same letters in lower case log in; PADRAO 's' wins", {{"operador", "segredo"}}, {}, true, 2, 3},
        {"a password stored from lower-case letters never matches",
         {{"MINUSCULO", "segredo"}, {"minusculo", "SEGREDO"}, {"MINUSCULO", "Segredo"}},
         {kUsuarioSenhaInvalida, kUsuarioSenhaInvalida, kUsuarioSenhaInvalida}, false, 0, 0},
        {"no company rows: fails without a message", {{"SEMEMPRESA", "x1"}}, {}, false, 0, 0},
        {"inactive: refused at once", {{"INATIVO", "x2"}, {"OPERADOR", "SEGREDO"}}, {"Usuário inativo não permite Login."},
         false, 0, 0},
        {"a wrong password, then the right one", {{"OPERADOR", "errada"}, {"OPERADOR", "SEGREDO"}},
         {kUsuarioSenhaInvalida}, true, 2, 3},
        {"an unknown user counts as a failure", {{"NINGUEM", "x"}, {"NINGUEM", "x"}, {"NINGUEM", "x"}},
         {kUsuarioSenhaInvalida, kUsuarioSenhaInvalida, kUsuarioSenhaInvalida}, false, 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        GuardioLogica guardio(opcoes());
        {
            RespostasRoteirizadas respostas;
            respostas.janela(kJanelaLogin, [&](JanelaModal &j) {
                // The answers to the attempts' messages are scripted inside the window.
                return tentativas(c.tentativas)(j);
            });
            // The expected messages are queued before FormShow, since the dialog runs inside that
            // call. Three wrong passwords need three entries; the case without company rows queues
            // none because it must fail silently.
            for (const QString &m : c.mensagens) respostas.mensagem(m);
            EXPECT_EQ(guardio.FormShow(), c.entra);
        }
        EXPECT_EQ(guardio.apl().Empresa, c.empresa);
        EXPECT_EQ(guardio.apl().Revenda, c.revenda);
        // The server connection object must exist exactly when the login succeeded, so a refusal
        // must not leave one behind.
        EXPECT_EQ(guardio.xPbQxSSSC != nullptr, c.entra);
        guardio.Timer1().stop();
    }
}

// Sends the same keystrokes to the dialog under two rule sets. Monitor shows "segredo1" as
// "SEGREDO1", while Ajustor leaves it as typed.
TEST_F(GuardioE2e, TheDialogsPasswordFieldTurnsLettersToUpperCaseUnderTheMonitorsRules) {
    const struct {
        config::RegrasLogin regras;
        const char *mostrada;
    } casos[] = {
        {config::RegrasLogin::Monitor, "SEGREDO1"},
        {config::RegrasLogin::Ajustor, "segredo1"},
    };
    ASSERT_TRUE(base.usuario({"DIGITADO", "SEGREDO1", 9}));
    ASSERT_TRUE(base.usuarioEmpresa(9, 1, 1, "S"));
    for (const auto &c : casos) {
        config::TAplQxS apl;
        config::LoginLogica logica(base.conexao, apl, {}, c.regras);
        config::TfrmLogin dialogo(logica);
        dialogo.show();
        // Key events are sent one by one instead of setting the text, so the fields' own handling
        // of typed letters takes part in the test.
        QTest::keyClicks(dialogo.findChild<QLineEdit *>("edtUsuario"), "digitado");
        QTest::keyClicks(dialogo.findChild<QLineEdit *>("edtSenha"), "segredo1");
        EXPECT_EQ(dialogo.findChild<QLineEdit *>("edtSenha")->text(), c.mostrada);
        // Only the Monitor case goes on to log in, because only there does the typed text become
        // the stored "SEGREDO1". The user name was typed in lower case as well and must come back
        // as "DIGITADO".
        if (c.regras == config::RegrasLogin::Monitor) {
            dialogo.findChild<QPushButton *>("btnOk")->click();
            EXPECT_EQ(dialogo.result(), QDialog::Accepted);
            EXPECT_EQ(apl.LoginUsuario, "DIGITADO");
        }
    }
}

TEST_F(GuardioE2e, TheCommandLineLoginTakesThePasswordFromAnOwnerOnlyFile) {
    // The file ends in a line break, as an editor would leave it. The login can succeed only if
    // that break is not taken as part of the password.
    const QString arquivo = pasta.write("senha", "segredo\n");
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The "@" in front of the second argument marks the rest as the path of the password file.
        // Without it the argument is taken as a literal password, the form refused further down.
        GuardioLogica guardio(opcoes({"OPERADOR", "@" + arquivo}));
        RespostasRoteirizadas respostas;  // no window, no message
        EXPECT_TRUE(guardio.FormShow());
        EXPECT_EQ(guardio.apl().LoginUsuario, "OPERADOR");
        guardio.Timer1().stop();
    }
    // The literal is the correct password, so the refusal shows that the way it was passed is what
    // counts, not its value.
    GuardioLogica literal(opcoes({"OPERADOR", "SEGREDO"}));
    RespostasRoteirizadas respostas;
    respostas.mensagem(config::kSenhaLinhaComandoRecusada);
    EXPECT_FALSE(literal.FormShow());
}

// One long run over a single login. Its steps build on each other: the trace needs Envidor's
// session, the missing-file message needs an Escutor that was not traced, and the kick comes after
// that because it removes Escutor.
TEST_F(GuardioE2e, SessionsKickTraceAndInterval) {
    server::testing::ClienteConexao envidor(server::testing::opcoesDoPrograma(base.servidor.porta(), "Envidor"));
    server::testing::ClienteConexao escutor(server::testing::opcoesDoPrograma(base.servidor.porta(), "Escutor"));
    server::testing::ClienteConexao anonimo(server::testing::opcoesDoPrograma(base.servidor.porta(), ""));
    // All three sessions must be connected before inicia loads the list. The third one has an
    // empty program name and is the row expected to be left out.
    for (auto *c : {&envidor, &escutor, &anonimo}) ASSERT_TRUE(c->chama("ConectaBanco", {true}).toBool());
    inicia();
    EXPECT_EQ(janela->windowTitle(), "Monitor Serviço DataSnap Server");
    EXPECT_TRUE(janela->findChild<QLabel *>("lblInicio")->text().startsWith("Iniciado: "));
    const QString processos = janela->findChild<QLabel *>("lblThreads")->text();
    EXPECT_TRUE(processos.startsWith("Processos: "));
    // "Processos: " has 11 characters, so mid(11) leaves just the number. Text that is not a
    // number converts to 0 and fails here as well.
    EXPECT_GT(processos.mid(11).toInt(), 0) << processos.toStdString();
    EXPECT_TRUE(janela->findChild<QLabel *>("StatusBar1")->text().endsWith("  [Conexão OK]"));
    QStringList nomes = nomesListados();
    EXPECT_TRUE(nomes.contains("Envidor"));
    EXPECT_TRUE(nomes.contains("Escutor"));
    EXPECT_FALSE(nomes.contains("")) << "a session without a user name is not listed";
    QStringList legendas;
    QAbstractItemModel *modelo = janela->grade()->model();
    // Collected in column order, so the comparison below fixes the order of the columns as well as
    // their captions.
    for (int c = 0; c < modelo->columnCount(); ++c) legendas << modelo->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(legendas, (QStringList{"Id", "Nome Usuário", "Nome Computador", "IP Cliente", "Data/Hora Compilação",
                                     "Data/Hora Conexão", "Última Requisição"}));
    janela->resize(tamanhoProprio);  // as on an operator's screen, where the start-up keeps the window's own size
    QCoreApplication::processEvents();  // the labels and the columns take their new widths
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->grade()->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));
    EXPECT_FALSE(qxs::testing::saveScreenshot("monitor_guardio", *janela).isEmpty());

    // The trace: switched on for Envidor's session, a statement from it, viewed into its file and the editor.
    const QString gravacao = pastaTrace.file("editor-recebeu.txt");
    // The script stands in for the text editor: it writes its first argument, without a line
    // break, to gravacao. The test can then compare that content with the trace's path exactly.
    const QString editor = pasta.write("editor.sh", ("#!/bin/sh\nprintf '%s' \"$1\" > '" + gravacao + "'\n").toUtf8());
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The editor's path is read from the machine settings, so it has to be stored before the first
    // VisualizarMonitor1Click.
    settings::Registry(settings::Hive::Machine)
        .writeString(QString::fromLatin1(kChaveGuardio), QString::fromLatin1(kValorEditorTexto), editor);
    const auto idEnvidor = idDe("Envidor");
    ASSERT_TRUE(idEnvidor);
    // The trace is switched on before the statement runs, so the marker in its text must turn up
    // in the file.
    logica->HabilitaMonitor1Click(idEnvidor);
    envidor.chama("ExecutaSQLString", {"select 'MARCA-DO-TRACE' from RDB$DATABASE"});
    // The name is derived from the session's id: session 12 gives monitor12Client.txt.
    const QString arquivoTrace = pastaTrace.file(nomeArquivoTrace(QString::number(*idEnvidor)));
    {
        RespostasRoteirizadas respostas;  // no message
        logica->VisualizarMonitor1Click(idEnvidor);
    }
    QFile trace(arquivoTrace);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("MARCA-DO-TRACE"));
    trace.close();
    EXPECT_EQ(modo(arquivoTrace), 0600u);
    // The editor runs as a process of its own, so its output may come after the click has
    // returned. Each try reopens the file and compares the whole content, so a file the shell has
    // created but not yet filled does not pass.
    EXPECT_TRUE(server::testing::espera([&] {
        QFile f(gravacao);
        return f.open(QIODevice::ReadOnly) && f.readAll() == arquivoTrace.toUtf8();
    }));
    // Viewing again replaces the file.
    pastaTrace.write(nomeArquivoTrace(QString::number(*idEnvidor)), "velho");
    logica->VisualizarMonitor1Click(idEnvidor);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // Looking at the start of the file also catches new text appended after the old content.
    EXPECT_FALSE(trace.readAll().startsWith("velho"));
    trace.close();
    logica->DesabilitaMonitor1Click(idEnvidor);
    {
        RespostasRoteirizadas respostas;
        // Escutor's session was not traced, so there is no file for its id and the click must
        // answer with this message.
        respostas.mensagem("Arquivo não encontrado!");
        logica->VisualizarMonitor1Click(idDe("Escutor"));
    }

    // The kick: the row is gone at the refresh, the session's next call fails.
    logica->KickUsurio1Click(idDe("Escutor"));
    // The test asks for no refresh between the kick and this check, so the kick itself has to
    // reload the list.
    EXPECT_FALSE(nomesListados().contains("Escutor"));
    EXPECT_TRUE(nomesListados().contains("Envidor"));
    EXPECT_ANY_THROW(escutor.rpc().call("TdmQxSS.DataBD", {})) << "its next TdmQxSS call fails";

    // The interval.
    const struct {
        std::optional<QString> resposta;
        int segundos;
    } intervalos[] = {{"1", 3}, {"1000", 300}, {"abc", 60}, {"45", 45}, {std::nullopt, 45}};
    // The order matters: the cancelled question keeps the 45 set by the case before it. "abc"
    // comes after 300 was set, so the 60 is a default and not the value kept.
    for (const auto &i : intervalos) {
        RespostasRoteirizadas respostas;
        respostas.texto("Intervalo (em segundos):", i.resposta)
            .mensagem("Intervalo será alterado para " + QString::number(i.segundos) + " segundos.");
        logica->IntervaloAtualizao1Click();
        // The message speaks of seconds and the timer counts milliseconds, so 45 becomes 45000.
        EXPECT_EQ(logica->Timer1().interval(), i.segundos * 1000);
    }
}

TEST_F(GuardioE2e, WithADisplaysLargerFontTheWindowStillShowsEveryColumnAtItsOwnSize) {
    // Created before inicia so that the window is built and measured with the larger font.
    const qxs::testing::ApplicationFont fonte(12);  // the VNC server's font
    inicia();
    janela->resize(
        tamanhoProprio);  // as on an operator's screen, where the start-up keeps the window's own size
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The check for cut-off text would prove little on an empty grid, so at least one session must
    // be listed.
    ASSERT_GE(janela->grade()->model()->rowCount(), 1);
    EXPECT_EQ(janela->grade()->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_FALSE(qxs::testing::saveScreenshot("monitor_guardio_12pt", *janela).isEmpty());
    // Both go while the font object still exists; the fixture's members would otherwise outlive
    // this local variable. The window goes first because it refers to the logic.
    janela.reset();
    logica.reset();
}

// The window stays open while the server stops and starts again on the same fixture. Timer1Timer
// is called by hand, since inicia stopped the timer.
TEST_F(GuardioE2e, ARefreshAfterTheServerRestartedConnectsAgain) {
    inicia();
    const auto painel = [this] { return janela->findChild<QLabel *>("StatusBar1")->text(); };
    EXPECT_TRUE(painel().endsWith("  [Conexão OK]"));

    base.servidor.noHost([&] { base.servidor.host().stop(); });
    // While the server is down every refresh fails with its error, and the panel drops its mark.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        EXPECT_ANY_THROW(logica->Timer1Timer()) << tentativa;
        EXPECT_TRUE(painel().startsWith("Banco -> [")) << painel().toStdString();
        EXPECT_FALSE(painel().contains("[Conexão OK]")) << painel().toStdString();
    }

    base.servidor.noHost([&] { ASSERT_TRUE(base.servidor.host().start()); });
    // This session is opened after the restart, so finding it in the list proves that the rows
    // come from the restarted server and are not left over from before.
    server::testing::ClienteConexao envidor(server::testing::opcoesDoPrograma(base.servidor.porta(), "Envidor"));
    ASSERT_TRUE(envidor.chama("ConectaBanco", {true}).toBool());
    // A single refresh has to reconnect and reload the list; no new login is scripted.
    logica->Timer1Timer();
    EXPECT_TRUE(nomesListados().contains("Envidor")) << nomesListados().join("|").toStdString();
    EXPECT_TRUE(painel().endsWith("  [Conexão OK]")) << painel().toStdString();
    // The menu's calls go through the new connection as well.
    logica->HabilitaMonitor1Click(idDe("Envidor"));
    logica->DesabilitaMonitor1Click(idDe("Envidor"));
}

TEST(GuardioRegras, IntervalAndTraceFile) {
    // The allowed range is 3 to 300 seconds: 1 is raised to 3 and 1000 is cut to 300. Text that is
    // not a number gives 60 whatever the current value is, while no answer keeps the current
    // value, here 45.
    EXPECT_EQ(intervaloGuardio(QString("1"), 60), 3);
    EXPECT_EQ(intervaloGuardio(QString("1000"), 60), 300);
    EXPECT_EQ(intervaloGuardio(QString("abc"), 45), 60);
    EXPECT_EQ(intervaloGuardio(std::nullopt, 45), 45);
    EXPECT_EQ(nomeArquivoTrace("12"), "monitor12Client.txt");

    // Written whole (also past the first short block), never through a symbolic link.
    const qxs::testing::TempDir pasta;
    // The sizes sit around multiples of 1024: nothing at all, one byte short of a block, exactly
    // one, exactly two, and two with 952 bytes left over. Every round writes to the same name, so
    // an existing file must be replaced.
    for (const int tamanho : {0, 1023, 1024, 2048, 3000}) {
        const QByteArray bytes(tamanho, 'z');
        ASSERT_TRUE(gravaArquivoTrace(pasta.file("t.txt"), bytes));
        QFile f(pasta.file("t.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    const QString alvo = pasta.write("alvo.txt", "intocado");
    ASSERT_TRUE(QFile::link(alvo, pasta.file("ligacao.txt")));
    // The write must fail at the link itself. The link's target exists and is writable, so
    // following it would succeed and change "intocado", which the last check would show.
    EXPECT_FALSE(gravaArquivoTrace(pasta.file("ligacao.txt"), "novo"));
    QFile f(alvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "intocado");
}

}  // namespace
}  // namespace qxs::monitor
