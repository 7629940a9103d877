// The main window's logic through the real application server: the start-up from conexao.dat to the menu,
// the menu of each kind of user, and the dispatch of the menu codes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "config/menu_principal_logica.h"
#include "config/testing/arvore_texto.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::RespostasRoteirizadas;
using testing::ServidorAjustor;

using testing::emTexto;

// Fixture with menu rows chosen for their edge cases: an inactive entry, one whose parent does not
// exist, a separator, and codes on both sides of the upper limit. The rights of user 7 are set for
// branch 1 of company 2, with one more in branch 9.
class AjustorMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        // Code 45099 appears in the trees below and 45100 does not, though both are active under
        // the same parent. A missing parent is stored as null, as for 990000.
        const struct {
            int menu;
            const char *descricao;
            std::optional<int> pai;
            const char *ativo;
        } linhas[] = {
            {45010, "Cadastros", 45009, "S"},     {45011, "Processos", 45010, "S"},
            {45012, "-", 45010, "S"},             {45013, "WebServices", 45010, "S"},
            {45014, "Inativo", 45010, "N"},       {45020, "Sem pai", 45019, "S"},
            {45030, "Sair", 45009, "S"},          {45099, "Último", 45009, "S"},
            {45100, "Fora da faixa", 45009, "S"}, {990000, "Ajuda", std::nullopt, "S"},
            {999000, "Sobre", 990000, "N"},
        };
        for (const auto &l : linhas) {
            ASSERT_TRUE(base.executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (:M, :D, :P, :A)",
                                     {{"M", dataset::FieldType::Integer, db::Value(l.menu)},
                                      {"D", dataset::FieldType::String, db::Value(QString(l.descricao))},
                                      {"P", dataset::FieldType::Integer, l.pai ? db::Value(*l.pai) : db::Value()},
                                      {"A", dataset::FieldType::String, db::Value(QString(l.ativo))}}))
                << base.ultimoErro().toStdString();
        }
        // The rights of user 7 in company 2, branch 1; one more right in another branch.
        for (const auto &[menu, revenda] : {std::pair{45010, 1}, {45011, 1}, {45020, 1}, {45030, 1}, {45013, 9}})
            ASSERT_TRUE(base.executa(
                "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (7, 2, :R, :M)",
                {{"R", dataset::FieldType::Integer, db::Value(revenda)},
                 {"M", dataset::FieldType::Integer, db::Value(menu)}}))
                << base.ultimoErro().toStdString();
    }

    ServidorAjustor base;
};

// For the group user, 45013 drops out for lack of a right in this branch, 45099 for lack of any,
// and 45020 in spite of its right, because its parent is absent. The separator needs no right, and
// 999000 is shown although its row is inactive.
TEST_F(AjustorMenu, TheTreeOfEachKindOfUser) {
    const struct {
        const char *caso;
        int usuario, grupo;
        QString arvore;
    } casos[] = {
        {"a user of a group: the rights of the company and branch, the separators",
         7, 3, "45010[45011 -] 45030 990000[999000]"},
        {"a user without group: every active entry", 7, 0, "45010[45011 - 45013] 45030 45099 990000[999000]"},
        {"no user and no group: every entry", 0, 0, "45010[45011 - 45013 45014] 45030 45099 990000[999000]"},
    };
    // The session is filled by hand instead of through a login, so the user and group alone select
    // the kind of query.
    for (const auto &caso : casos) {
        TAplQxS apl;
        apl.Usuario = caso.usuario;
        apl.GrupoUsu = caso.grupo;
        apl.Empresa = 2;
        apl.Revenda = 1;
        std::unique_ptr<dataset::ClientDataSet> linhas;
        ASSERT_TRUE(base.conexao.RetornaDataset(linhas, selecaoMenu(apl), QString()))
            << base.ultimoErro().toStdString();
        // Brackets hold the children of an entry: "45010[45011 -]" is 45010 with one entry and a
        // separator below it.
        EXPECT_EQ(emTexto(montaArvoreMenu(linhasMenu(*linhas))), caso.arvore) << caso.caso;
    }
}

// Adds what a whole start-up needs: a user in group 3, the company, a private password file and a
// table with one child and one modal form. The connection files are left to each test, as their
// absence or content is what some of them check.
class AjustorInicio : public AjustorMenu {
protected:
    void SetUp() override {
        AjustorMenu::SetUp();
        ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 3}));
        ASSERT_TRUE(base.empresa(2, 1, "12345"));
        ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
        senha = pasta.write("senha", "certa\n");
        ::chmod(senha.toLocal8Bit().constData(), 0600);
        // No factory is needed: the logic hands child forms to the abreFilho callback, and modal
        // ones to the scripted answers.
        tabela.filho(45011, "TfrmProcessos", {});
        tabela.modal(45062, "TfrmParametrosSvc", {});
    }
    OpcoesAjustor opcoes(const QStringList &argumentos) {
        OpcoesAjustor o;
        o.pasta = pasta.path();
        o.argumentos = argumentos;
        o.conexao = ServidorAjustor::opcoesConexao();
        return o;
    }

    qxs::testing::TempDir pasta;
    QString senha;
    TabelaMenu tabela;
};

// The connection file is deliberately not written. The start ends the program with an error
// message and leaves the menu empty.
TEST_F(AjustorInicio, MissingConnectionFileEndsTheProgram) {
    RespostasRoteirizadas respostas;
    respostas.mensagem(textoArquivoNaoLocalizado(pasta.path() + "/conexao.dat"));
    MenuPrincipalLogica logica(opcoes({"adm", "@" + senha}), tabela);
    EXPECT_EQ(logica.FormShow(), MenuPrincipalLogica::Inicio::Encerra);
    EXPECT_EQ(respostas.vistos().front().tipoDialogo, utility::TipoDialogo::Erro);
    EXPECT_TRUE(logica.menu().isEmpty());
}

TEST_F(AjustorInicio, ACompanyDefaultThatIsNotANumberStopsBeforeTheConnection) {
    // The additional line replaces the company default with text that cannot be read as a number.
    base.escreveArquivosConexao(pasta.path(), "[EMPRESAPADRAO]=ABC\n");
    RespostasRoteirizadas respostas;
    // An empty beginning matches whatever the message says; its content is checked afterwards,
    // where it must name the bad value.
    respostas.mensagemComecando("");
    MenuPrincipalLogica logica(opcoes({"adm", "@" + senha}), tabela);
    // This start stops without ending the program, unlike the missing file, and creates no
    // context.
    EXPECT_EQ(logica.FormShow(), MenuPrincipalLogica::Inicio::Parado);
    EXPECT_TRUE(respostas.vistos().front().texto.contains("ABC")) << respostas.textos().join("|").toStdString();
    EXPECT_EQ(logica.contexto(), nullptr);
    EXPECT_TRUE(logica.textoStatus().isEmpty());
}

TEST_F(AjustorInicio, LoggedInFromTheCommandLineTheMenuAndTheStatusBar) {
    // The second line begins with "//" and must be skipped; if it were read, its "x" would stop
    // the start just as "ABC" does in the test above.
    base.escreveArquivosConexao(pasta.path(), "[USUARIO]=operador\n// [EMPRESAPADRAO]=x\n");
    RespostasRoteirizadas respostas;
    MenuPrincipalLogica logica(opcoes({"adm", "@" + senha}), tabela);
    ASSERT_EQ(logica.FormShow(), MenuPrincipalLogica::Inicio::Trabalhando) << respostas.textos().join("|").toStdString();
    // The same tree as for the group user above, since the login gives user 7, group 3, company 2
    // and branch 1.
    EXPECT_EQ(emTexto(logica.menu()), "45010[45011 -] 45030 990000[999000]");
    // The bar shows the user from the connection file in upper case, not the person who logged in,
    // who is ADM.
    EXPECT_EQ(logica.textoStatus(), "Banco -> [127.0.0.1/" + logica.contexto()->conexao.sPbDatabaseRemoto +
                                        "]   Usuário -> [OPERADOR]  [Conexão OK]");
    // Without this, an empty database name would satisfy the comparison above on both sides.
    EXPECT_FALSE(logica.contexto()->conexao.sPbDatabaseRemoto.isEmpty());
    EXPECT_EQ(logica.contexto()->motor.sPbNumeroDN, "12345");
    EXPECT_EQ(logica.apl().LoginUsuario, "ADM");
    EXPECT_TRUE(respostas.vistos().isEmpty());
}

// On the command line one wrong password is enough to end the program; there is no second try as
// in the dialog.
TEST_F(AjustorInicio, AFailedLoginEndsTheProgram) {
    base.escreveArquivosConexao(pasta.path());
    const QString errada = pasta.write("errada", "errada\n");
    ::chmod(errada.toLocal8Bit().constData(), 0600);
    RespostasRoteirizadas respostas;
    respostas.mensagem("Usuário ou senha inválida.");
    MenuPrincipalLogica logica(opcoes({"adm", "@" + errada}), tabela);
    EXPECT_EQ(logica.FormShow(), MenuPrincipalLogica::Inicio::Encerra);
    EXPECT_TRUE(logica.menu().isEmpty());
}

// The menu table decides what a code does: child forms go to a callback, modal ones to the
// presenter, the exit code to another callback, and codes without an action bring a message.
TEST_F(AjustorInicio, DispatchOfTheMenuCodes) {
    base.escreveArquivosConexao(pasta.path());
    MenuPrincipalLogica logica(opcoes({"adm", "@" + senha}), tabela);
    ASSERT_EQ(logica.FormShow(), MenuPrincipalLogica::Inicio::Trabalhando);
    QList<qint32> filhos;
    int encerrou = 0;
    // Replaces the main window's part: it records the code and does not keep forms, so opening
    // 45011 twice is seen twice.
    logica.abreFilho = [&](qint32 codigo, const EntradaMenu &entrada) {
        filhos.append(codigo);
        EXPECT_EQ(entrada.formulario, "TfrmProcessos");
    };
    logica.encerra = [&] { ++encerrou; };

    RespostasRoteirizadas respostas;
    QList<const ContextoAjustor *> contextos;
    const auto dialogo = [&](JanelaModal &janela) {
        // Keeps the pointer each dialog received, to compare it later with the logic's own
        // context.
        contextos.append(std::any_cast<ContextoAjustor *>(janela.logica));
        return RespostaModal{true, {}, 0};
    };
    // Five answers in the order of the clicks that need one; the two child forms and the exit use
    // none.
    respostas.janela("TfrmParametrosSvc", dialogo)
        .janela("TfrmParametrosSvc", dialogo)
        .janela(kJanelaSobre)
        .mensagem("Função Inválida. Opção: 45013")
        .mensagem("Função Inválida. Opção: 990000");
    // Codes 45062 and 45040 have no menu row in this fixture and still work, whereas 45013 has a
    // row but no action in the table and is reported as invalid.
    for (const qint32 codigo : {45011, 45062, 45011, 45062, 999000, 45013, 990000, 45040}) logica.mniItemFixoClick(codigo);
    EXPECT_EQ(filhos, QList<qint32>({45011, 45011}));
    EXPECT_EQ(encerrou, 1);
    // Both dialogs got the same context as the logic, so they share one connection and session
    // instead of working on copies.
    EXPECT_EQ(contextos, QList<const ContextoAjustor *>({logica.contexto(), logica.contexto()}));
    // Index 2 is the About box, after the two modal forms.
    EXPECT_EQ(respostas.vistos()[2].textos, QStringList({"Ajustor", "Versão 1.3.0"}));
}

}  // namespace
}  // namespace qxs::config
