// Semeio as the server installer runs it ("/AUT=S", no display) against the application server of the test
// (in this process, on a fresh embedded database): the seed lands in the integration tables, its Firebird
// triggers are created and active, a second run changes nothing, an export of the database writes the seed's
// statements again, and what the seed carries (record statements, user functions) works on Firebird.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include "client/conexao_qxszk.h"
#include "config_script/exporta_configuracao.h"
#include "config_script/script_leitor.h"
#include "linhas_texto.h"
#include "mestrio_fixture.h"
#include "qstring_printer.h"
#include "testsupport/run_without_display.h"
#include "rtl/codepage.h"
#include "services/funcoes_usuario.h"
#include "setup/importacao_semente.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

// A file that is missing or can't be opened gives an empty array, just as an empty file does. The
// checks that a log equals "" therefore also pass when no log was written.
QByteArray conteudo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each table's insert statements of a script, as a set.
QMap<QString, QSet<QString>> instrucoes(const QByteArray &script) {
    // The map keeps its tables sorted by name, so keys() gives the same order on each call;
    // fotografia() relies on that. A set ignores the order of the statements and holds two
    // identical inserts as one.
    QMap<QString, QSet<QString>> porTabela;
    config::LeitorScript leitor(script);
    // The reader returns an empty optional at the end of the script, which ends the loop. Items
    // that are not inserts are dropped.
    while (const auto item = leitor.proximo())
        if (item->tipo == config::ItemScript::Tipo::Insercao)
            porTabela[config::SeparaInsercao(item->texto).tabela].insert(item->texto);
    return porTabela;
}

// The seed program runs as a separate process from a temporary folder of its own, while the test
// looks at the result through its own connection to the same server. Each test gets a new fixture,
// so no rows or files carry over from one test to the next.
class SemeioProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up first: its port goes into the test's connection here and into
        // the program's conexao.dat below.
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        ASSERT_TRUE(conexao.TestaConexaoBD({.pBanco = "127.0.0.1", .pDataBase = client::kTipoDataSnap,
                                            .pPorta = QString::number(servidor.porta())}))
            << conexao.sPbMensagem.toStdString();
        // The program works beside its own files: the tests look in this folder for its log and
        // for the ScriptZK*.sql it leaves, and the connection file it reports missing is the one
        // here.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_SEMEIO), pasta.file("Semeio")));
        // setPermissions replaces the whole set of permissions, so the owner's execute bit must be
        // named or the program could not be started.
        QFile::setPermissions(pasta.file("Semeio"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        pasta.write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" +
                                       QByteArray::number(servidor.porta()) + "\r\n");
        // The same user and password as in opcoes(), so the program and the test's connection sign
        // in with the same pair.
        pasta.write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
    }
    // Static because it feeds the initializer of conexao, which runs before SetUp; it can use
    // nothing that depends on the started server.
    static client::OpcoesConexaoQxSZK opcoes() {
        client::OpcoesConexaoQxSZK o;
        o.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
        o.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
        return o;
    }
    // Returns the program's exit status: the tests expect 0 for a good run and 1 for a failed one.
    // A second call in the same test finds the files and rows that the first one left.
    int semeio(QString *saida = nullptr) { return qxs::testing::runWithoutDisplay(pasta.file("Semeio"), {"/AUT=S"}, saida); }
    // One string per row, with the columns joined by '|'. A failed query marks the test as failed
    // but does not stop it; without a dataset the result is an empty list.
    QStringList linhas(const QString &consulta) {
        std::unique_ptr<dataset::ClientDataSet> cds;
        EXPECT_TRUE(conexao.RetornaDataset(cds, consulta, QString())) << conexao.GetMensagemErro().toStdString();
        return cds ? server::testing::linhasTexto(*cds) : QStringList();
    }
    // Every row of every QXS_ table the seed fills, to compare two states.
    QStringList fotografia() {
        // The table's name goes in ahead of its rows, so the same row under another table makes a
        // difference. The lists are compared element by element, so the order of the rows counts
        // too.
        QStringList tudo;
        for (const auto &tabela : instrucoes(conteudo(QStringLiteral(QXS_SEED))).keys())
            tudo << tabela << linhas("select * from " + tabela);
        return tudo;
    }

    // Declared before the connection, so it is destroyed after it: the connection closes while its
    // server still exists.
    server::testing::ServidorMestrio servidor;
    client::TdmConexaoQxSZK conexao{opcoes()};
    qxs::testing::TempDir pasta;
};

TEST_F(SemeioProcesso, TheSeedLandsOnAFreshDatabaseAndASecondRunChangesNothing) {
    QString saida;
    ASSERT_EQ(semeio(&saida), 0) << saida.toStdString() << conteudo(pasta.file("LogImportacao.txt")).toStdString();
    EXPECT_EQ(conteudo(pasta.file(kLogSemeio)), "");
    // SetUp puts no such file in the folder, so the one found here comes from the run.
    EXPECT_EQ(QDir(pasta.path()).entryList({"ScriptZK*.sql"}, QDir::Files).size(), 1);

    // These numbers follow the seed: when it gains or loses a row in one of these tables, the
    // count here has to change with it.
    const std::pair<const char *, int> contagens[] = {
        {"QXS_PROCESSOS", 9},  {"QXS_REGISTROS", 8},  {"QXS_WEBSERVICES", 9},       {"QXS_CONFIG_OUVEX", 14},
        {"QXS_FUNCAO", 14},    {"QXS_VERSAO", 4},     {"QXS_PARAMETROS_SERVICO", 1}, {"QXS_WS_DN", 27},
    };
    for (const auto &[tabela, n] : contagens)
        EXPECT_EQ(linhas(QStringLiteral("select count(*) from ") + tabela), QStringList{QString::number(n)}) << tabela;
    EXPECT_EQ(linhas("select count(*) from QXS_GATILHO where BANCO in ('O', 'S')"), QStringList{"15"});
    // Sorting by CODIGO_WS fixes the order of the rows. The eight strings agree with the count of
    // 8 for QXS_REGISTROS above.
    EXPECT_EQ(linhas("select PROCESSO, CODIGO_WS, NOME_REGISTRO, BANCO from QXS_REGISTROS order by CODIGO_WS"),
              (QStringList{"PMBAT|1|ALIVETEST|F", "PMBSD|2|SUBSCRIPTIONDATA|F", "OSVAT|3|ALIVETEST|F",
                           "OSVSD|4|SUBSCRIPTIONDATA|F", "WAPPO|5|PROCESSORDER|F", "WAPSC|6|SETCLAIMSTATUS|F",
                           "WAPDO|7|DELETEORDER|F", "OSPSD|8|SUBSCRIPTIONDATA|F"}));
    // The accented letter shows that the text keeps its characters from the script through the
    // database and back to the client.
    EXPECT_EQ(linhas("select DES_REGISTRO from QXS_REGISTROS where PROCESSO = 'OSPSD'"),
              QStringList{QString::fromUtf8("Peças das ordens de serviço")});
    EXPECT_EQ(linhas("select PROGRAMA, VERSAO, VERSAOBD from QXS_VERSAO order by PROGRAMA"),
              (QStringList{"Colektra|1.0.0.4|5.19", "Envidor|1.0.0.4|5.19", "Escutor|1.0.0.3|5.19",
                           "Mestrio|1.0.0.3|5.19"}));
    EXPECT_EQ(linhas("select LOGATIVO, INDICATIVO_ERRO, TEMPO_LISTENER, TIPO_SERVIDOR_APLICACAO, PASTA_PROGRAMA "
                     "from QXS_PARAMETROS_SERVICO"),
              QStringList{"S|<EXCEPTION><ERROR><ERROR>|10|S|C:\\ZK"});
    // 14 is also the table's full count, so each row must meet the condition. A null in one of the
    // three columns would leave its row out and lower the number.
    EXPECT_EQ(linhas("select count(*) from QXS_CONFIG_OUVEX where DESCRICAO = NOME_SERVICO || '.' || NOME_METODO"),
              QStringList{"14"});
    // The second code in order. value(1) gives an empty string when there are fewer rows, so the
    // check fails instead of reading past the end.
    EXPECT_EQ(linhas("select CODIGO from QXS_FUNCAO order by CODIGO").value(1), "5");
    // The Firebird triggers: created from the catalogue and active.
    EXPECT_EQ(linhas("select trim(RDB$TRIGGER_NAME), RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME "
                     "starting with 'QXS' order by 1"),
              (QStringList{"QXSORD_CACCON_TRG|0", "QXSORD_FATCLI_TRG|0", "QXSORD_OFIATE_TRG|0",
                           "QXSORD_OFIORDSER_BEFORE_TRG|0", "QXSORD_OFIORDSER_TRG|0", "QXSORD_OFISERSOL_TRG|0",
                           "QXSORD_OFISOL_TRG|0", "QXSWAR_FATMOVCAP_TRG|0"}));

    // An export of this database writes, table by table, the seed's statements.
    const QString exportado = pasta.file("exportado.sql");
    ASSERT_TRUE(config::ExportaConfiguracao(conexao, exportado, false, false, nullptr));
    // Both scripts go through the same parser, so only the insert statements are compared, not
    // their order or the text between them.
    const auto esperado = instrucoes(conteudo(QStringLiteral(QXS_SEED)));
    const auto obtido = instrucoes(conteudo(exportado));
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        // The sizes come first because a failure then shows both numbers. A table absent from the
        // export gives an empty set, so it fails with 0 against the seed's count.
        EXPECT_EQ(obtido.value(it.key()).size(), it.value().size()) << it.key().toStdString();
        EXPECT_TRUE(obtido.value(it.key()) == it.value()) << it.key().toStdString();
    }

    // A second run leaves every table as it was.
    const QStringList antes = fotografia();
    ASSERT_EQ(semeio(&saida), 0) << saida.toStdString();
    EXPECT_EQ(fotografia(), antes);
    EXPECT_EQ(QDir(pasta.path()).entryList({"ScriptZK*.sql"}, QDir::Files).size(), 1);
}

// What the seed carries runs on Firebird: each record's source, listener and mark statements, and each user
// function on a table of inputs.
TEST_F(SemeioProcesso, TheRecordsStatementsAndTheFunctionsWork) {
    ASSERT_EQ(semeio(), 0);
    std::unique_ptr<dataset::ClientDataSet> registros;
    ASSERT_TRUE(conexao.RetornaDataset(registros, "select PROCESSO, SQL_REGISTRO, SQL_LISTENER, SQL_LISTENER_UPDATE "
                                                  "from QXS_REGISTROS", QString()));
    for (registros->first(); !registros->eof(); registros->next()) {
        const QString processo = registros->field("PROCESSO").asString();
        QString origem = registros->field("SQL_REGISTRO").asString();
        // The quoted marker must go first. '<!COMPLE>' becomes the text '99999', and a marker left
        // without quotes becomes the number 0; in the reverse order the quoted one would turn into
        // '0'.
        origem.replace("'<!COMPLE>'", "'99999'").replace("<!COMPLE>", "0");
        std::unique_ptr<dataset::ClientDataSet> cds;
        // Only that the statement runs is checked; it may return no rows. A failure names the
        // record and the loop goes on with the others.
        EXPECT_TRUE(conexao.RetornaDataset(cds, origem, QString())) << processo.toStdString() << ": "
                                                                     << conexao.GetMensagemErro().toStdString();
        const QString escuta = registros->field("SQL_LISTENER").asString();
        // A record without a listener statement is done here, and its mark statements are not run
        // either.
        if (escuta.isEmpty()) continue;
        // This one must stop the test on failure, because cds is read just below. The replacement
        // works on a copy, as escuta is const and replace() changes its string in place.
        ASSERT_TRUE(conexao.RetornaDataset(cds, QString(escuta).replace("<!DN>", "99999"), QString()))
            << processo.toStdString() << ": " << conexao.GetMensagemErro().toStdString();
        // The columns must exist even when the result has no rows. Their names are those of the
        // parameters that the mark statements take below.
        for (const char *coluna : {"COMPLEMENTO", "EMPRESA", "REVENDA", "CONTATO"})
            EXPECT_TRUE(cds->findField(coluna).has_value()) << processo.toStdString() << " " << coluna;
        // One field may hold several statements separated by "##", and each is run by itself:
        // "a##b" gives "a" and "b".
        for (const QString &marca : registros->field("SQL_LISTENER_UPDATE").asString().split("##")) {
            QList<client::ParametroSql> parametros;
            // Binds only the parameters that this statement names, each as an integer zero.
            for (const char *nome : {"COMPLEMENTO", "EMPRESA", "REVENDA", "CONTATO"})
                if (marca.contains(QStringLiteral(":") + nome))
                    parametros.append({nome, dataset::FieldType::Integer, db::Value(qint64(0))});
            // Each colon must belong to one bound parameter. A statement with :COMPLEMENTO and
            // :EMPRESA has two colons and two parameters; a name outside the four, or one used
            // twice, makes the numbers differ.
            EXPECT_EQ(marca.count(u':'), parametros.size()) << marca.toStdString();
            EXPECT_TRUE(conexao.ExecutaDMLParam({marca, parametros}))
                << processo.toStdString() << ": " << conexao.GetMensagemErro().toStdString();
        }
    }

    QStringList fontes;
    std::unique_ptr<dataset::ClientDataSet> funcoes;
    ASSERT_TRUE(conexao.RetornaDataset(funcoes, "select COMANDO from QXS_FUNCAO order by CODIGO", QString()));
    for (funcoes->first(); !funcoes->eof(); funcoes->next()) fontes << funcoes->field("COMANDO").asString();
    services::FuncoesUsuario unidade;
    // All the functions are compiled together as one unit, in the order of CODIGO. The call
    // returns no result here, so the error text is checked before any function is called.
    unidade.compila(fontes);
    ASSERT_EQ(unidade.erroCompilacao(), "");
    struct Caso {
        const char *nome;
        QStringList argumentos;
        QString esperado;
    };
    // Several cases fix the limits: StrStrZeros pads "42" to six digits but does not cut "1234567"
    // down to three, Replace with an empty search text changes nothing, and ExtTexto counts from
    // 1, so 3 and 2 give "CD". FormataNumero drops the point of "1.234,56" but keeps that of
    // "12.5", which has no comma; empty input gives "0" there and stays empty in FormataData.
    const Caso casos[] = {
        {"RetornaNomeCompleto", {"  Ana   Maria  Souza "}, "Ana Maria Souza"},
        {"StrStrZeros", {"42", "6"}, "000042"},
        {"StrStrZeros", {"1234567", "3"}, "1234567"},
        {"Replace", {"a-b-c", "-", "+"}, "a+b+c"},
        {"Replace", {"abc", "", "x"}, "abc"},
        {"FormataData", {"05/11/2024"}, "2024-11-05"},
        {"FormataData", {""}, ""},
        {"FormataNumero", {"1.234,56"}, "1234.56"},
        {"FormataNumero", {"12.5"}, "12.5"},
        {"FormataNumero", {""}, "0"},
        {"PrimeiraLetra", {QString::fromUtf8("éLIO")}, QString::fromUtf8("Élio")},
        {"ExtTexto", {"ABCDEFG", "3", "2"}, "CD"},
        {"PrimeiroNome", {" Ana Maria"}, "Ana"},
        {"PrimeiroNome", {"Ana"}, "Ana"},
        {"FormataItemEstoque", {"ab-12.3 x"}, "AB123X"},
        {"TiraEspacos", {" 11 2345 6789 "}, "1123456789"},
        {"RetornaPadrao", {" ", "N"}, "N"},
        {"RetornaPadrao", {"S", "N"}, "S"},
        {"InsereParametro", {"OS <PARAMETRO> aberta", "12"}, "OS 12 aberta"},
        {"InsereParametro", {"OS ", "12"}, "OS 12"},
        {"NomeAbreviado", {"Ana Maria de Souza"}, "Ana Souza"},
        {"NomeAbreviado", {"Ana"}, "Ana"},
        {"UltimoNome", {"Ana Maria de Souza "}, "Souza"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(unidade.chama(c.nome, c.argumentos), c.esperado) << c.nome << " " << c.argumentos.join('|').toStdString();
}

TEST_F(SemeioProcesso, AMissingConnectionFileIsLoggedAndTheRunFails) {
    // SetUp has written both files; only this one goes, so the pair is still in place and the
    // missing connection file is what fails the run.
    QFile::remove(pasta.file("conexao.dat"));
    QString saida;
    EXPECT_EQ(semeio(&saida), 1);
    // The log's bytes are in code page 1252, so they are decoded before being compared with the
    // accented text.
    const QString log = rtl::fromCodePage(conteudo(pasta.file(kLogSemeio)), rtl::kCodePageWindowsLatin1);
    EXPECT_TRUE(log.contains(" : Arquivo \r\n[" + pasta.file("conexao.dat") + "]\r\nnão foi localizado.\r\n"))
        << log.toStdString();
    // The run adds this second entry after or before the one that names the file; the check does
    // not depend on their order.
    EXPECT_TRUE(log.contains(" : " + kErroSemeioConexao + "\r\n")) << log.toStdString();
    // The failed run must leave no script behind, unlike the good run, which leaves one.
    EXPECT_TRUE(QDir(pasta.path()).entryList({"ScriptZK*.sql"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace qxs::setup
