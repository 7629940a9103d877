// The shell's logic without a server: the menu tree, the command-line password, the viewer's documents and
// the scripted answers themselves.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <cstdio>
#include <sys/stat.h>

#include "config/documento_visto.h"
#include "config/janelas_modais.h"
#include "config/menu.h"
#include "config/menu_principal_logica.h"
#include "config/senha_linha_comando.h"
#include "config/testing/arvore_texto.h"
#include "config/testing/respostas_roteirizadas.h"
#include "rtl/codepage.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::emTexto;

// Builds a menu row from its code, its parent (none for a root) and its description. The default
// "x" makes an ordinary entry and "-" makes a separator.
LinhaMenu linha(qint32 menu, std::optional<qint32> pai, const QString &descricao = QStringLiteral("x")) {
    return {menu, descricao, {}, {}, pai};
}

// The expected trees use the notation of emTexto. In the first case the rows arrive as 45012,
// 45010, 45011, 45020; the two with parent 45010 go inside its brackets, sorted by code, and 45020
// follows as the second root.
TEST(AjustorMenuTree, RootsChildrenOrderSeparatorsAndOrphans) {
    const struct {
        const char *caso;
        QList<LinhaMenu> linhas;
        QString arvore;
    } casos[] = {
        {"roots and children in code order, whatever the row order",
         {linha(45012, 45010), linha(45010, {}), linha(45011, 45010), linha(45020, {})},
         "45010[45011 45012] 45020"},
        {"a separator inside a submenu",
         {linha(45010, {}), linha(45011, 45010), linha(45013, 45010), linha(45012, 45010, "-")},
         "45010[45011 - 45013]"},
        {"an orphan row (its parent not selected) and its children do not appear",
         {linha(45010, {}), linha(45031, 45030), linha(45032, 45031)},
         "45010"},
        {"three levels, and the fixed help entries",
         {linha(45010, {}), linha(45014, 45011), linha(45011, 45010), linha(990000, {}), linha(999000, 990000)},
         "45010[45011[45014]] 990000[999000]"},
        {"a code twice (a separator of the root came with its parent as stored) is built once",
         {linha(45015, {}, "-"), linha(45015, 45009, "-"), linha(45016, {})},
         "- 45016"},
        {"a row that names itself as parent is not reached", {linha(45010, 45010), linha(45020, {})}, "45020"},
        {"no rows", {}, ""},
    };
    for (const auto &caso : casos) EXPECT_EQ(emTexto(montaArvoreMenu(caso.linhas)), caso.arvore) << caso.caso;
}

// The kind of user chooses the statement: one with a group, one without a group, and user 0. The
// group number itself is not bound; being 3 rather than 0, it only selects the statement that
// joins the user's own menu table.
TEST(AjustorMenuTree, StatementOfEachKindOfUserBindsItsValues) {
    TAplQxS apl;
    apl.Usuario = 7;
    apl.GrupoUsu = 3;
    apl.Empresa = 1;
    apl.Revenda = 2;
    const client::ComandoSql comGrupo = selecaoMenu(apl);
    EXPECT_TRUE(comGrupo.comando.contains("GER_USUARIO_MENU"));
    EXPECT_TRUE(comGrupo.comando.contains("U.REVENDA = :REVENDA"));
    QStringList valores;
    for (const auto &p : comGrupo.parametros) valores.append(p.nome + "=" + p.valor.toString());
    EXPECT_EQ(valores, QStringList({"EMPRESA=1", "REVENDA=2", "USUARIO=7"}));
    // The user number travels as a parameter, so the digit 7 must not occur anywhere in the
    // statement's text.
    EXPECT_FALSE(comGrupo.comando.contains("7"));

    // Without a group the active entries are selected directly, and nothing is left to bind.
    apl.GrupoUsu = 0;
    const client::ComandoSql semGrupo = selecaoMenu(apl);
    EXPECT_FALSE(semGrupo.comando.contains("GER_USUARIO_MENU"));
    EXPECT_TRUE(semGrupo.comando.contains("M.ATIVO = 'S'"));
    EXPECT_TRUE(semGrupo.parametros.isEmpty());

    // User 0 does not even get the filter on active entries.
    apl.Usuario = 0;
    const client::ComandoSql ninguem = selecaoMenu(apl);
    EXPECT_FALSE(ninguem.comando.contains("ATIVO"));
    // The fixed help entries and the ordering by the first column are common to all three
    // statements.
    for (const auto *c : {&comGrupo, &semGrupo, &ninguem}) {
        EXPECT_TRUE(c->comando.contains("in (999000, 990000)"));
        EXPECT_TRUE(c->comando.endsWith("order by 1"));
    }
}

// Server and database are joined by a slash, so an absolute database path shows two in a row. The
// connection mark appears only when the flag is true, and the user's name keeps its letter case.
TEST(AjustorMenuPrincipal, StatusTextAndMissingFileText) {
    EXPECT_EQ(textoStatus("SERVIDOR", "/var/qxs/banco.fdb", "VESK", true),
              "Banco -> [SERVIDOR//var/qxs/banco.fdb]   Usuário -> [VESK]  [Conexão OK]");
    EXPECT_EQ(textoStatus("", "", "vesk", false), "Banco -> [/]   Usuário -> [vesk]");
    EXPECT_EQ(textoArquivoNaoLocalizado("/opt/qxs/conexao.dat"), "Arquivo \n[/opt/qxs/conexao.dat]\nnão foi localizado.");
}

// For an area of 1000 x 600, nine tenths is 900 x 540. A 300 x 200 form grows to that, a 950 x 560
// form keeps its own size because it is larger, and a 1200 x 700 form is cut to the whole area.
TEST(AjustorMenuPrincipal, AChildOpensAtNineTenthsOfTheAreaOrItsOwnSizeWithinTheArea) {
    const struct {
        QSize formulario, tamanho;
    } casos[] = {{{300, 200}, {900, 540}}, {{950, 560}, {950, 560}}, {{1200, 700}, {1000, 600}}};
    for (const auto &c : casos) EXPECT_EQ(tamanhoFilho({1000, 600}, c.formulario), c.tamanho) << c.formulario.width();
}

class AjustorSenhaLinhaComando : public ::testing::Test {
protected:
    // A file with the text and the mode; its path.
    QString arquivo(const QString &nome, const QByteArray &texto, mode_t modo) {
        // The mode is set after the file is written, so the process's umask has no say in it.
        const QString caminho = pasta.write(nome, texto);
        ::chmod(caminho.toLocal8Bit().constData(), modo);
        return caminho;
    }
    qxs::testing::TempDir pasta;
};

// The argument "-" reads the given stream and "@path" reads a file; any other text, a bare
// password included, is refused. Files open to the group or to others, symbolic links, folders and
// missing files are refused as well.
TEST_F(AjustorSenhaLinhaComando, StandardInputAProtectedFileAndEveryRefusal) {
    // Only the first line counts, without its CR LF, while the inner space and the "@" are part of
    // the password.
    const QString protegido = arquivo("senha", "s3nh@ x\r\nsegunda linha\n", 0600);
    const QString soLeitura = arquivo("senha-400", "outra\n", 0400);
    const QString legivel = arquivo("senha-644", "aberta\n", 0644);
    const QString grupo = arquivo("senha-640", "grupo\n", 0640);
    // The link points to a file that is accepted under its own name, so its refusal comes from
    // being a link and not from the mode.
    const QString ligacao = pasta.file("ligacao");
    QFile::link(protegido, ligacao);
    const struct {
        QString argumento;
        QByteArray entrada;
        std::optional<QString> senha;  // nullopt: refused
    } casos[] = {
        {"-", "da entrada\nresto\n", QString("da entrada")},
        {"-", "", QString("")},
        {"@" + protegido, {}, QString("s3nh@ x")},
        {"@" + soLeitura, {}, QString("outra")},
        {"@" + legivel, {}, std::nullopt},
        {"@" + grupo, {}, std::nullopt},
        {"@" + ligacao, {}, std::nullopt},
        {"@" + pasta.file("nenhum"), {}, std::nullopt},
        {"@" + pasta.path(), {}, std::nullopt},
        {"@", {}, std::nullopt},
        {"segredo", {}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const auto &caso : casos) {
        // The stream is opened for reading only, so the constant bytes are not written through the
        // cast.
        std::FILE *entrada = ::fmemopen(const_cast<char *>(caso.entrada.constData()),
                                        static_cast<size_t>(caso.entrada.size()), "r");
        // An empty input is read from an empty temporary file, which is at its end from the start;
        // with "-" that gives an empty password, not a refusal.
        if (caso.entrada.isEmpty()) entrada = std::tmpfile();
        ASSERT_NE(entrada, nullptr);
        const auto resultado = senhaDaLinhaDeComando(caso.argumento, entrada);
        std::fclose(entrada);
        // The alternative is asserted before std::get, which would throw on the wrong one. Every
        // refusal carries the same message, whatever its cause.
        if (caso.senha) {
            ASSERT_TRUE(std::holds_alternative<QString>(resultado)) << caso.argumento.toStdString();
            EXPECT_EQ(std::get<QString>(resultado), *caso.senha);
        } else {
            ASSERT_TRUE(std::holds_alternative<SenhaRecusada>(resultado)) << caso.argumento.toStdString();
            EXPECT_EQ(std::get<SenhaRecusada>(resultado).mensagem, kSenhaLinhaComandoRecusada);
        }
    }
}

// A document that parses comes back indented with xml true; anything else comes back as plain
// text, unchanged, with xml false. The declaration is kept when there is one and is not added when
// there is none.
TEST(AjustorDocumentoVisto, IndentedWhenItParsesAsItIsOtherwiseDecodedByItsDeclaration) {
    // In this code page "ã" is the single byte E3. Followed by "o" it is not valid UTF-8, which
    // makes the reader fall back to Windows-1252.
    const QByteArray latin1 = rtl::toCodePage(QStringLiteral("<a>Conexão</a>"), rtl::kCodePageWindowsLatin1);
    const struct {
        const char *caso;
        QByteArray bytes;
        QString texto;
        bool xml;
    } casos[] = {
        {"indented", "<MESSAGE><COMMAND><REQUEST NAME=\"AliveTest\"/></COMMAND></MESSAGE>",
         "<MESSAGE>\n  <COMMAND>\n    <REQUEST NAME=\"AliveTest\" />\n  </COMMAND>\n</MESSAGE>\n", true},
        {"its own declaration kept", "<?xml version=\"1.0\" ?><a>1</a>", "<?xml version=\"1.0\"?>\n<a>1</a>\n", true},
        {"UTF-8 without a declaration", "<a>Conex\xc3\xa3o</a>", "<a>Conexão</a>\n", true},
        {"Windows-1252 when not valid UTF-8", latin1, "<a>Conexão</a>\n", true},
        {"a declared single-byte encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Conex\xe3o</a>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>Conexão</a>\n", true},
        {"not XML: as it is", "Erro 500\r\n<html>", "Erro 500\r\n<html>", false},
        {"an external entity is never read",
         "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
         "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false},
        {"a document that does not parse: as it is", "<a><b></a>", "<a><b></a>", false},
        {"empty", "", "", false},
    };
    for (const auto &caso : casos) {
        const DocumentoVisto visto = documentoDeBytes(caso.bytes);
        EXPECT_EQ(visto.texto, caso.texto) << caso.caso;
        EXPECT_EQ(visto.xml, caso.xml) << caso.caso;
        // The text "root:" would show up if the external entity had been expanded from the
        // system's password file.
        EXPECT_FALSE(visto.texto.contains("root:")) << caso.caso;
    }
}

// The file is read once while it exists, to show that the path was good before its removal. A
// folder's path gives an empty text just like a missing file.
TEST(AjustorDocumentoVisto, AnEmptyOrVanishedPathGivesAnEmptyText) {
    qxs::testing::TempDir pasta;
    const QString caminho = pasta.write("enviado.xml", "<a/>");
    EXPECT_EQ(carregaDocumento(caminho).texto, "<a />\n");
    QFile::remove(caminho);
    EXPECT_EQ(carregaDocumento(caminho).texto, "");
    EXPECT_EQ(carregaDocumento({}).texto, "");
    EXPECT_EQ(carregaDocumento(pasta.path()).texto, "");
}

using testing::RespostasRoteirizadas;
using testing::Visto;

TEST(AjustorRespostasRoteirizadas, AnswersInOrderAndRecordsWhatWasShown) {
    RespostasRoteirizadas respostas;
    // The four steps cover each way of scripting: an exact message, a text request, a window with
    // a fixed answer and a message known only by its beginning.
    respostas.mensagem("Confirma?", utility::BotaoNao)
        .texto("Complemento", QString("ID = 1"))
        .janela(kJanelaAbreArquivo, RespostaModal{true, "/tmp/x.sql", 0})
        .mensagemComecando("Erro ao gravar registro. ");
    utility::Dialogo confirma;
    confirma.tipo = utility::TipoDialogo::Confirmacao;
    confirma.texto = "Confirma?";
    confirma.botoes = utility::BotaoSim | utility::BotaoNao;
    // The default button is Yes while the script answers No, so the result can only have come from
    // the script.
    confirma.padrao = utility::BotaoSim;
    EXPECT_EQ(utility::mostraDialogo(confirma), utility::BotaoNao);
    EXPECT_EQ(utility::pedeTexto({"Complemento do SQL", "Complemento", ""}), std::optional<QString>("ID = 1"));
    EXPECT_EQ(escolheArquivo("Abrir", "Arquivos SQL (*.sql)"), std::optional<QString>("/tmp/x.sql"));
    utility::mostraErro("Erro ao gravar registro. violation of PRIMARY KEY");
    EXPECT_EQ(respostas.pendentes(), 0);
    EXPECT_EQ(respostas.textos(), QStringList({"Confirma?", "Complemento", "AbreArquivo",
                                               "Erro ao gravar registro. violation of PRIMARY KEY"}));
    // The caption is recorded apart from the prompt, and it is the prompt that the script is
    // matched against.
    EXPECT_EQ(respostas.vistos()[1].titulo, "Complemento do SQL");
    EXPECT_EQ(respostas.vistos()[2].textos, QStringList({"Arquivos SQL (*.sql)", ""}));
    EXPECT_EQ(respostas.vistos()[3].tipoDialogo, utility::TipoDialogo::Erro);
}

// Each block must produce exactly one failure containing the given words. The script object is
// created and destroyed inside the block, so that a failure raised by its destructor is caught
// there too.
TEST(AjustorRespostasRoteirizadas, AnUnexpectedQuestionOrAnUnusedAnswerFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            RespostasRoteirizadas respostas;
            utility::Dialogo d;
            d.texto = "Pergunta";
            d.botoes = utility::BotaoSim | utility::BotaoNao;
            d.padrao = utility::BotaoNao;
            EXPECT_EQ(utility::mostraDialogo(d), utility::BotaoNao);  // the no-window answer
        },
        "unexpected message: Pergunta; next scripted: nothing");
    // The wrong question raises the one expected failure and takes nothing from the queue. The
    // second question then uses the step up, so the destructor has nothing more to report.
    EXPECT_NONFATAL_FAILURE(
        {
            RespostasRoteirizadas respostas;
            respostas.mensagem("Outra pergunta");
            utility::Dialogo d;
            d.texto = "Pergunta";
            (void)utility::mostraDialogo(d);
            d.texto = "Outra pergunta";  // the scripted answer was not used up by the wrong question
            (void)utility::mostraDialogo(d);
        },
        "unexpected message: Pergunta; next scripted: message Outra pergunta");
    // The temporary dies at the end of its own statement, with the window's step still queued.
    EXPECT_NONFATAL_FAILURE({ RespostasRoteirizadas().janela(kJanelaXml); }, "scripted window never asked: TfrmXML");
    EXPECT_NONFATAL_FAILURE(
        {
            RespostasRoteirizadas respostas;
            EXPECT_FALSE(mostraModal({kJanelaSobre, {}, {}, {}, {}}).aceita);
        },
        "unexpected window: TAboutBox");
    // Without scripted answers nothing opens: the modal answer is cancelled.
    EXPECT_FALSE(mostraModal({kJanelaSobre, {}, {}, {}, {}}).aceita);
}

}  // namespace
}  // namespace qxs::config
