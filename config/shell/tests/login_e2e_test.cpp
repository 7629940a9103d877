// The login against the DMS users through the real application server: the password rule, the attempts,
// the company choice, the dealer number, the warnings and the command-line forms.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

#include "config/login_logica.h"
#include "config/senha_linha_comando.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"
#include "rtl/datetime_format.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::RespostasRoteirizadas;
using testing::ServidorAjustor;
using testing::UsuarioDms;

// Fixture for the login logic without a window. Tests prepare users and companies, build a logic
// with login(), run attempts with tenta(), and read the outcome from the logic's state, from
// base.apl and from the engine module.
class AjustorLogin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.pronto()) << base.erro().toStdString(); }

    // Puts the (1, 1) branch row into the wanted state: without a value there is no row at all,
    // otherwise one row with that text. Deleting first lets the cases of a loop follow one another
    // without duplicates.
    void criterio(const std::optional<QString> &valor) {
        ASSERT_TRUE(base.executa("delete from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"));
        if (!valor) return;
        ASSERT_TRUE(base.executa("insert into GER_REVENDA (EMPRESA, REVENDA, CRITERIO_SEGURANCA_SENHA) values (1, 1, "
                                 ":C)",
                                 {{"C", dataset::FieldType::String, db::Value(*valor)}}))
            << base.ultimoErro().toStdString();
    }

    // A login of the session with the engine module of the fixture.
    std::unique_ptr<LoginLogica> login() {
        // The callbacks work on the fixture's engine module: the date comes from its database, and
        // the dealer number is stored where the tests can read it afterwards.
        MotorLogin motor{[this] { return base.motor->DataBD(); },
                         [this](const QString &numero) { base.motor->sPbNumeroDN = numero; }};
        auto logica = std::make_unique<LoginLogica>(base.conexao, base.apl, motor);
        // Takes the session's date as it is at this moment, so a test changes base.apl before
        // calling login(), or sets dtpData on the result afterwards.
        logica->dtpData = base.apl.DataProcessamento;
        return logica;
    }

    // One attempt with the fields typed.
    LoginLogica::Estado tenta(LoginLogica &logica, const QString &usuario, const QString &senha) {
        // The user name goes through its setter while the password is put straight into the field;
        // the OK handler then does the work, as a click would.
        logica.defineUsuario(usuario);
        logica.edtSenha = senha;
        logica.btnOkClick();
        return logica.estado();
    }

    ServidorAjustor base;
};

// With criterion 0, case is ignored on both sides: "abc" opens the account stored as "AbC". With 1
// the text must match exactly, so "ABC" does not. A missing row and an empty value act like 0.
TEST_F(AjustorLogin, PasswordCaseRuleByTheCriterionOfCompanyOneBranchOne) {
    ASSERT_TRUE(base.usuario({"ADM", "ABC123", 1, 0}));
    ASSERT_TRUE(base.usuario({"MISTO", "AbC", 2, 0}));
    ASSERT_TRUE(base.empresa(2, 1, "12345"));
    ASSERT_TRUE(base.usuarioEmpresa(1, 2, 1));
    ASSERT_TRUE(base.usuarioEmpresa(2, 2, 1));
    const struct {
        std::optional<QString> criterio;  // nullopt: no (1, 1) row
        QString usuario;
        QString senha;
        bool entra;
    } casos[] = {
        {"0", "adm", "abc123", true},    {"0", "ADM", "ABC123", true},   {"1", "adm", "abc123", false},
        {"1", "adm", "ABC123", true},    {std::nullopt, "adm", "abc123", true},
        {"", "adm", "abc123", true},     // null
        {"x", "adm", "abc123", false},   // not a number: not 0
        {" 0", "adm", "abc123", true},   {"0", "MISTO", "abc", true},    {"0", "misto", "ABC", true},
        {"1", "MISTO", "AbC", true},     {"1", "MISTO", "ABC", false},   {"0", "adm", "abc12", false},
        {"0", "ninguem", "abc123", false},
    };
    // Each case gets a new criterion row, session and logic, so neither a previous login nor its
    // attempt count affects the next.
    for (const auto &caso : casos) {
        criterio(caso.criterio);
        base.apl = TAplQxS{};
        RespostasRoteirizadas respostas;
        // A message is scripted for refusals alone; the accepted cases are expected to finish
        // without one.
        if (!caso.entra) respostas.mensagem(kUsuarioSenhaInvalida);
        auto logica = login();
        const auto estado = tenta(*logica, caso.usuario, caso.senha);
        const std::string rotulo = caso.criterio.value_or("none").toStdString() + " " + caso.usuario.toStdString() +
                                   "/" + caso.senha.toStdString();
        // One refusal leaves the login open, because a new logic still has attempts left.
        EXPECT_EQ(estado, caso.entra ? LoginLogica::Estado::Ok : LoginLogica::Estado::Aberto) << rotulo;
        // The session receives the upper-cased name however it was typed: "misto" becomes "MISTO".
        EXPECT_EQ(base.apl.LoginUsuario, caso.entra ? caso.usuario.toUpper() : QString()) << rotulo;
        // With criterion 0 the field shows the upper-cased password (once the user was found).
        const QString valor = caso.criterio.value_or("0").trimmed();
        if ((valor.isEmpty() || valor == "0") && caso.usuario != "ninguem") {
            EXPECT_EQ(logica->edtSenha, caso.senha.toUpper()) << rotulo;
        }
    }
}

// The DMS's stored form of a password, as the README's example user is written by hand.
TEST_F(AjustorLogin, TheStoredFormOfTheReadmesExampleUser) {
    // Written with plain SQL instead of the usuario() helper, so the test depends on the literal
    // stored text and not on how the helper produces it.
    ASSERT_TRUE(base.executa("insert into GER_USUARIO (LOGIN, ATIVO, SENHA, USUARIO, GRUPO) values ('ADMIN', 'S', "
                             "'=@JFL', 1, 0)"));
    ASSERT_TRUE(base.empresa(1, 1));
    ASSERT_TRUE(base.usuarioEmpresa(1, 1, 1, "S"));
    RespostasRoteirizadas respostas;
    auto logica = login();
    // The typed password is in lower case and accepted, as no test row sets another criterion.
    EXPECT_EQ(tenta(*logica, "admin", "admin"), LoginLogica::Estado::Ok);
}

// Three separate logins on the same data: too many wrong passwords, success after two failures,
// and an inactive user. Each has its own logic, and with it its own count of attempts.
TEST_F(AjustorLogin, AttemptsInactiveUserAndTheSessionFilled) {
    ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 3}));
    ASSERT_TRUE(base.usuario({"INATIVO", "CERTA", 8, 0, "N"}));
    ASSERT_TRUE(base.empresa(2, 1, "12345"));
    ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
    ASSERT_TRUE(base.usuarioEmpresa(8, 2, 1));
    {
        RespostasRoteirizadas respostas;
        // One answer per expected refusal, three in all, chained in the order they are used.
        respostas.mensagem(kUsuarioSenhaInvalida).mensagem(kUsuarioSenhaInvalida).mensagem(kUsuarioSenhaInvalida);
        auto logica = login();
        EXPECT_EQ(tenta(*logica, "adm", "errada"), LoginLogica::Estado::Aberto);
        EXPECT_EQ(tenta(*logica, "adm", "errada"), LoginLogica::Estado::Aberto);
        // The third refusal cancels the login by itself; the first two left it open for another
        // try.
        EXPECT_EQ(tenta(*logica, "adm", "errada"), LoginLogica::Estado::Cancelado);
        EXPECT_EQ(logica->Tentativas, 3);
        EXPECT_TRUE(base.apl.LoginUsuario.isEmpty());
    }
    {
        RespostasRoteirizadas respostas;
        respostas.mensagem(kUsuarioSenhaInvalida).mensagem(kUsuarioSenhaInvalida);
        // The count starts again with the new logic: after the three refusals above, this first
        // wrong password still leaves it open.
        auto logica = login();
        EXPECT_EQ(tenta(*logica, "adm", "errada"), LoginLogica::Estado::Aberto);
        // Empty fields are refused with the same message as a wrong password.
        EXPECT_EQ(tenta(*logica, "", ""), LoginLogica::Estado::Aberto);
        EXPECT_EQ(tenta(*logica, "adm", "certa"), LoginLogica::Estado::Ok);
        EXPECT_EQ(base.apl.LoginUsuario, "ADM");
        // Success fills the session from the database: user 7 and group 3 from the user's row,
        // company 2 and branch 1 from the user's company row, and that company's dealer number in
        // the engine module.
        EXPECT_EQ(base.apl.Usuario, 7);
        EXPECT_EQ(base.apl.GrupoUsu, 3);
        EXPECT_EQ(base.apl.Empresa, 2);
        EXPECT_EQ(base.apl.Revenda, 1);
        EXPECT_EQ(base.motor->sPbNumeroDN, "12345");
    }
    {
        // The previous block logged ADM in, which would spoil the check for an empty user below.
        base.apl = TAplQxS{};
        RespostasRoteirizadas respostas;
        respostas.mensagem(kUsuarioInativo);
        auto logica = login();
        // The password is right, yet an inactive user ends the login at once, and no attempt is
        // counted.
        EXPECT_EQ(tenta(*logica, "inativo", "certa"), LoginLogica::Estado::Cancelado);
        EXPECT_EQ(logica->Tentativas, 0);
        EXPECT_TRUE(base.apl.LoginUsuario.isEmpty());
    }
}

// Which company a login ends up in: the row marked as default wins, otherwise the first row;
// without rows, the defaults already in the session are used if such a company exists.
TEST_F(AjustorLogin, CompanyAndBranchChoiceAndTheDealerNumber) {
    ASSERT_TRUE(base.usuario({"ADM", "X", 7, 0}));
    ASSERT_TRUE(base.empresa(2, 1, "11111"));
    ASSERT_TRUE(base.empresa(3, 4, "22222"));
    ASSERT_TRUE(base.empresa(5, 6));
    // In the second case the rows are (2, 1) with "N" and (3, 4) with "s". The mark counts in
    // lower case too, so the session gets company 3, branch 4 and number "22222".
    const struct {
        const char *caso;
        QList<std::tuple<int, int, QString>> linhas;  // the user's rows, in insertion order
        int empresaPadrao, revendaPadrao;             // conexao.dat's defaults
        bool entra;
        int empresa, revenda;
        QString numeroDN;
    } casos[] = {
        {"the first row", {{2, 1, "N"}, {3, 4, "N"}}, 0, 0, true, 2, 1, "11111"},
        {"the row marked 's'", {{2, 1, "N"}, {3, 4, "s"}}, 0, 0, true, 3, 4, "22222"},
        {"a company without dealer number", {{5, 6, "S"}}, 0, 0, true, 5, 6, ""},
        {"no rows: the defaults' company", {}, 3, 4, true, 3, 4, "22222"},
        {"no rows and defaults of no company", {}, 9, 9, false, 0, 0, ""},
        {"no rows and no defaults", {}, 0, 0, false, 0, 0, ""},
    };
    for (const auto &caso : casos) {
        // The user's rows from the previous case have to go, since the choice depends on which
        // rows exist.
        ASSERT_TRUE(base.executa("delete from GER_USUARIO_REVENDA"));
        for (const auto &[empresa, revenda, padrao] : caso.linhas)
            ASSERT_TRUE(base.usuarioEmpresa(7, empresa, revenda, padrao));
        base.apl = TAplQxS{};
        // Set after the session reset, which would wipe them, and before the login, which reads
        // them when the user has no rows.
        base.apl.Empresa = caso.empresaPadrao;
        base.apl.Revenda = caso.revendaPadrao;
        // A marker from before the login. The expected values differ from it in all cases, so a
        // dealer number left untouched would be noticed.
        base.motor->sPbNumeroDN = "antes";
        RespostasRoteirizadas respostas;  // no message in any case
        auto logica = login();
        // Without a usable company the login is cancelled, though user and password were right.
        EXPECT_EQ(tenta(*logica, "adm", "x"), caso.entra ? LoginLogica::Estado::Ok : LoginLogica::Estado::Cancelado)
            << caso.caso;
        // In the failing case with defaults 9 and 9, both must be back at 0, so no invalid company
        // stays in the session.
        EXPECT_EQ(base.apl.Empresa, caso.empresa) << caso.caso;
        EXPECT_EQ(base.apl.Revenda, caso.revenda) << caso.caso;
        EXPECT_EQ(base.motor->sPbNumeroDN, caso.numeroDN) << caso.caso;
        EXPECT_TRUE(respostas.vistos().isEmpty()) << caso.caso;
    }
}

// Both notices are informative: whichever of them appears, the login still ends in Ok.
TEST_F(AjustorLogin, LoggedInElsewhereAndDateWarningsLetTheLoginGoOn) {
    ASSERT_TRUE(base.empresa(2, 1, "11111"));
    // The last value is the station where the user is recorded as logged in; the cases compare the
    // session's own address with it.
    ASSERT_TRUE(base.usuario({"ADM", "X", 7, 0, "S", "10.0.0.5"}));
    ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
    const rtl::DateTime hoje = base.motor->DataBD();
    const struct {
        QString ipSessao;
        std::optional<rtl::DateTime> data;
        bool avisaEstacao;
        bool avisaData;
    } casos[] = {
        {"", hoje, true, false},
        {"999.999.999.999", hoje, false, false},
        {"10.0.0.5", hoje, false, false},
        {"10.0.0.6", hoje - 3, true, true},
        {"999.999.999.999", std::nullopt, false, true},
    };
    for (const auto &caso : casos) {
        base.apl = TAplQxS{};
        base.apl.IP = caso.ipSessao;
        RespostasRoteirizadas respostas;
        // Queued before the date notice, which matches the order in which both are expected when a
        // case raises the two.
        if (caso.avisaEstacao) respostas.mensagem("Usuário [ADM] já está logado no sistema. Estação [10.0.0.5].");
        // No date is treated as 0, and that value appears both in the expected text and in the
        // session afterwards.
        const rtl::DateTime processamento = caso.data.value_or(0);
        if (caso.avisaData)
            respostas.mensagem("Aviso\r\nData de Processamento [" + rtl::formatDateTime("dd/mm/yyyy", processamento) +
                               "]\r\nData do Banco de Dados [" + rtl::formatDateTime("dd/mm/yyyy", hoje) + "].");
        auto logica = login();
        // Overrides the date that login() has just copied from the session.
        logica->dtpData = caso.data;
        EXPECT_EQ(tenta(*logica, "adm", "x"), LoginLogica::Estado::Ok) << caso.ipSessao.toStdString();
        EXPECT_EQ(base.apl.DataProcessamento, processamento);
        if (caso.avisaData) {
            // The date notice comes last when there are two, so the last one seen is the one whose
            // type is checked.
            EXPECT_EQ(respostas.vistos().last().tipoDialogo, utility::TipoDialogo::Informacao);
        }
    }
}

// Two arguments log in straight from the command line; other counts open the dialog. The first
// loop covers the accepted and refused command-line forms, the second the dialog, and the end a
// cancelled dialog.
TEST_F(AjustorLogin, TheDialogOrTheCommandLineAndItsRefusals) {
    ASSERT_TRUE(base.empresa(2, 1, "11111"));
    ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 0}));
    ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
    qxs::testing::TempDir pasta;
    // Writes a file and then sets its mode explicitly, so the permissions do not depend on the
    // umask.
    const auto arquivo = [&](const QString &nome, const QByteArray &texto, mode_t modo) {
        const QString caminho = pasta.write(nome, texto);
        ::chmod(caminho.toLocal8Bit().constData(), modo);
        return caminho;
    };
    const QString certa = arquivo("certa", "certa\n", 0600);
    const QString errada = arquivo("errada", "errada\n", 0600);
    // Same content as the accepted file; just the mode differs, as group and others may read it. A
    // refusal can therefore come from the permissions alone.
    const QString aberta = arquivo("aberta", "certa\n", 0644);
    const struct {
        QStringList argumentos;
        QString mensagem;  // empty: none
        bool entra;
    } casos[] = {
        {{"adm", "@" + certa}, "", true},
        {{"adm", "@" + errada}, kUsuarioSenhaInvalida, false},
        {{"adm", "@" + aberta}, kSenhaLinhaComandoRecusada, false},
        {{"adm", "certa"}, kSenhaLinhaComandoRecusada, false},
    };
    for (const auto &caso : casos) {
        base.apl = TAplQxS{};
        RespostasRoteirizadas respostas;
        if (!caso.mensagem.isEmpty()) respostas.mensagem(caso.mensagem);
        auto logica = login();
        // No window is scripted in this loop: with two arguments the result has to come without
        // the dialog.
        EXPECT_EQ(logica->LogaUsuario(caso.argumentos), caso.entra) << caso.argumentos.join(' ').toStdString();
        EXPECT_EQ(base.apl.LoginUsuario, caso.entra ? "ADM" : "");
        // The password must not remain in the logic after the call, whether the login succeeded or
        // not.
        EXPECT_TRUE(logica->edtSenha.isEmpty());
    }

    // Any other number of arguments opens the dialog, with the version and the session's date; its answers
    // here type a wrong and then the right password.
    for (const QStringList &argumentos : {QStringList{}, QStringList{"adm"}, QStringList{"adm", "@" + certa, "x"}}) {
        base.apl = TAplQxS{};
        // A fixed, recognisable date, so the check inside the dialog shows that it came from the
        // session.
        base.apl.DataProcessamento = rtl::encodeDate(2026, 12, 1);
        RespostasRoteirizadas respostas;
        respostas
            .janela(kJanelaLogin,
                    [&](JanelaModal &janela) {
                        // The window description carries a pointer to the logic; any_cast throws
                        // if it holds another type, which would fail the test.
                        auto *l = std::any_cast<LoginLogica *>(janela.logica);
                        EXPECT_EQ(l->lblVersoes, "Versão 1.3.0");
                        EXPECT_EQ(l->dtpData, std::optional<rtl::DateTime>(rtl::encodeDate(2026, 12, 1)));
                        EXPECT_TRUE(l->edtUsuario.isEmpty());
                        // Returns to the database's date, because the fixed one would bring a date
                        // notice that this script does not expect.
                        l->dtpData = base.motor->DataBD();
                        tenta(*l, "adm", "errada");
                        tenta(*l, "adm", "certa");
                        // Stands in for the real dialog, whose accepted result follows from the
                        // state of the logic.
                        return RespostaModal{l->estado() == LoginLogica::Estado::Ok, {}, 0};
                    })
            .mensagem(kUsuarioSenhaInvalida);
        auto logica = login();
        EXPECT_TRUE(logica->LogaUsuario(argumentos));
        // The wrong password counted once and the right one added nothing.
        EXPECT_EQ(logica->Tentativas, 1);
    }
    // Cancelled.
    base.apl = TAplQxS{};
    RespostasRoteirizadas respostas;
    // The window is answered as not accepted and the logic is left untouched, so LogaUsuario must
    // return false.
    respostas.janela(kJanelaLogin, RespostaModal{false, {}, 0});
    EXPECT_FALSE(login()->LogaUsuario({}));
}

}  // namespace
}  // namespace qxs::config
