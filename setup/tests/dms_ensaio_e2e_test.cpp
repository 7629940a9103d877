// The trial installation's DMS rows: the operator that the set-up command writes logs into the configuration
// program through the real application server and gets its whole menu; the dealer row is written once.
#include <gtest/gtest.h>

#include "config/login_logica.h"
#include "config/menu.h"
#include "config/testing/arvore_texto.h"
#include "config/testing/servidor_ajustor.h"
#include "setup/dms_ensaio.h"

namespace qxs::setup {
namespace {

using config::LoginLogica;

// Writes trial rows with the set-up functions over a direct database connection, then reads them
// back through the login and menu logic and through SQL. The helper entra fills base.apl by
// logging in, and menu() selects by what it finds there, so a menu is only meaningful after a
// successful login. The fixture keeps two connections apart: conexao goes straight to the
// database, base.conexao is the one the program's logic uses.
class DmsEnsaio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.pronto()) << base.erro().toStdString(); }

    LoginLogica::Estado entra(const QString &login, const QString &senha) {
        // A fresh state for each attempt, so that user, company and branch left by an earlier
        // login cannot make a refused one look successful.
        base.apl = config::TAplQxS();
        config::MotorLogin motor{[this] { return base.motor->DataBD(); },
                                 [this](const QString &numero) { base.motor->sPbNumeroDN = numero; }};
        LoginLogica logica(base.conexao, base.apl, motor);
        // The date field gets the processing date that the application state already holds, which
        // leaves the user and the password as the only inputs that vary between calls.
        logica.dtpData = base.apl.DataProcessamento;
        logica.defineUsuario(login);
        logica.edtSenha = senha;
        logica.btnOkClick();
        return logica.estado();
    }
    QString menu() {
        std::unique_ptr<dataset::ClientDataSet> linhas;
        // A failed query returns its error text as the result, so the comparison in the test
        // prints the cause.
        if (!base.conexao.RetornaDataset(linhas, config::selecaoMenu(base.apl), QString())) return base.ultimoErro();
        return config::testing::emTexto(config::montaArvoreMenu(config::linhasMenu(*linhas)));
    }

    config::testing::ServidorAjustor base;
    // Initialized from base, so it must stay declared after it.
    db::Connection conexao = base.servidor.banco().connect();
};

TEST_F(DmsEnsaio, TheOperatorLogsInWithThePasswordGivenAndGetsEveryMenuEntry) {
    const qint32 usuario = GravaOperadorAjustor(conexao, QStringLiteral("ensaio"), QStringLiteral("Pedra-Azul"), 1, 1);
    // A refused login leaves the form in the state Aberto instead of raising an error.
    EXPECT_EQ(entra(QStringLiteral("ensaio"), QStringLiteral("outra")), LoginLogica::Estado::Aberto);
    ASSERT_EQ(entra(QStringLiteral("ensaio"), QStringLiteral("Pedra-Azul")), LoginLogica::Estado::Ok);
    EXPECT_EQ(base.apl.Usuario, usuario);
    EXPECT_EQ(base.apl.Empresa, 1);
    EXPECT_EQ(base.apl.Revenda, 1);
    // Each head is followed by its children in brackets. The text has 5 heads and 15 children, 20
    // entries in all, so it is not a count of the 18 GER_USUARIO_MENU rows checked below.
    EXPECT_EQ(menu(), QStringLiteral("45010[45014 45016 45032 45054 45062 45064 45066] 45011[45018 45020 45072] "
                                     "45012[45052 45053 45055] 45013[45040] 990000[999000]"));

    // Run again with another password: the same user, only the new password logs in, no row twice.
    EXPECT_EQ(GravaOperadorAjustor(conexao, QStringLiteral("ENSAIO"), QStringLiteral("Rio-Verde"), 1, 1), usuario);
    // The second call found the user under "ENSAIO", so logins match in any case and the password
    // is replaced, not added.
    EXPECT_EQ(entra(QStringLiteral("ensaio"), QStringLiteral("Pedra-Azul")), LoginLogica::Estado::Aberto);
    EXPECT_EQ(entra(QStringLiteral("ensaio"), QStringLiteral("Rio-Verde")), LoginLogica::Estado::Ok);
    EXPECT_EQ(conexao.query("select count(*) from GER_USUARIO_MENU").rows[0][0].toInt(), 18);
    EXPECT_EQ(conexao.query("select count(*) from GER_MENU").rows[0][0].toInt(), kLinhasMenuEnsaio);
}

TEST_F(DmsEnsaio, NoOperatorWithoutALoginOrAPassword) {
    // Empty input is refused before anything is written, and a login of blanks counts as empty;
    // the table stays without rows.
    EXPECT_THROW(GravaOperadorAjustor(conexao, QStringLiteral("ensaio"), QString(), 1, 1), std::invalid_argument);
    EXPECT_THROW(GravaOperadorAjustor(conexao, QStringLiteral("  "), QStringLiteral("x"), 1, 1), std::invalid_argument);
    EXPECT_TRUE(conexao.query("select * from GER_USUARIO").rows.empty());
}

TEST_F(DmsEnsaio, TheDealerRowIsWrittenOnlyWhenTheDealerHasNone) {
    RevendaEnsaio revenda{QStringLiteral("99999"), 1, 1, QStringLiteral("C:\\ZK\\Log\\"), QStringLiteral("C:\\ZK\\Trabalho\\"),
                          QStringLiteral("C:\\ZK\\AtualizaDN"), QStringLiteral("C:\\ZK"), QStringLiteral("C:\\ZK\\Services"),
                          QStringLiteral("http://127.0.0.1:8080/QorvDms/Colektra.dll")};
    EXPECT_TRUE(GravaRevendaEnsaio(conexao, revenda));
    // A changed field makes the second call telling: it returns false, and the first log folder is
    // still in the row, so an existing dealer is not updated.
    revenda.diretorioLog = QStringLiteral("/outro/");
    EXPECT_FALSE(GravaRevendaEnsaio(conexao, revenda));
    const db::ResultSet linhas = conexao.query(
        "select EMPRESA, REVENDA, DIRETORIO_LOG, PASTA_ATUALIZA_QXS, URL_OUVEX from ZKB_PARAMETRO where NUMERO_DN = "
        "'99999'");
    ASSERT_EQ(linhas.rows.size(), 1u);
    EXPECT_EQ(linhas.rows[0][0].toInt(), 1);
    EXPECT_EQ(linhas.rows[0][2].toString(), QStringLiteral("C:\\ZK\\Log\\"));
    EXPECT_EQ(linhas.rows[0][3].toString(), QStringLiteral("C:\\ZK\\AtualizaDN"));
    // The company and branch also get their own row in GER_REVENDA, which the second call must not
    // repeat.
    EXPECT_EQ(conexao.query("select count(*) from GER_REVENDA where EMPRESA = 1 and REVENDA = 1").rows[0][0].toInt(), 1);
}

}  // namespace
}  // namespace qxs::setup
