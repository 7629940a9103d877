// The trigger installer on Firebird for real: the application server on a fresh embedded database, reached
// through the connection module. A catalogue trigger on a DMS table fills a send queue once installed; the
// switches make it inactive and active again; a failing row does not stop the others.

#include <gtest/gtest.h>

#include "client/conexao_qxszk.h"
#include "config/instalador_gatilhos.h"
#include "dataset/client_data_set.h"
#include "executor_gravador.h"
#include "mestrio_fixture.h"
#include "qstring_printer.h"

namespace qxs::config {
namespace {

using server::testing::ServidorMestrio;

// A contact of the DMS queues a row for the order services. The body reads a local variable as ":V", which
// must reach the database as written; the lines end with CR LF as the catalogue stores them.
const QString kGatilhoContato = QStringLiteral(
    "CREATE OR ALTER TRIGGER QXS_TESTE_CONTATO FOR CAC_CONTATO ACTIVE AFTER INSERT POSITION 0\r\n"
    "AS\r\n"
    "  DECLARE VARIABLE V VARCHAR(20);\r\n"
    "BEGIN\r\n"
    "  V = CAST(NEW.CONTATO AS VARCHAR(20));\r\n"
    "  INSERT INTO QXS_ORDER_ENV (CONTATO, DTA_CONTATO, ENVIADO_ORDERSERVICE)\r\n"
    "  VALUES (:V, NEW.DTA_CONTATO, 'N');\r\n"
    "END");

// Gives each test its own server, connection and message recorder, with helpers that write the
// trigger catalogue, read it back and look at the effects in the database. Tests can reuse the ids
// from 1 up because googletest builds a new fixture object for each one.
class GatilhosFirebird : public ::testing::Test {
protected:
    // The order matters: the server must be up before its port is put into the connection data. A
    // fatal assertion here makes googletest skip the test's body, so the tests can use the module
    // without checking it again.
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        client::OpcoesConexaoQxSZK opcoes;
        opcoes.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
        opcoes.ip = {[] { return QStringLiteral("10.0.0.5"); }, std::chrono::milliseconds(1000), QString()};
        opcoes.nomeExecutavel = QStringLiteral("Ajustor");
        modulo = std::make_unique<client::TdmConexaoQxSZK>(opcoes);
        ASSERT_TRUE(modulo->TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                            .pDataBase = client::kTipoDataSnap,
                                            .pPorta = QString::number(servidor.porta())}))
            << modulo->sPbMensagem.toStdString();
        // The installer takes its kind from this name, and INTERBASE selects the Firebird
        // statements. With another name the tests below would run the wrong branch.
        ASSERT_EQ(modulo->sPbBancoRemoto, "INTERBASE");
    }

    // The command travels as a Memo parameter, not as part of the SQL, so its quotes, colons and
    // CR LF line ends arrive in the table unchanged. The assertion ends only this helper; a failed
    // insert marks the test as failed, but the test's body goes on.
    void catalogo(qint64 id, const QString &nome, const QString &banco, const QString &comando) {
        client::ComandoSql insere{
            QStringLiteral("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO, COMANDO) values (:ID, :NOME, "
                           ":BANCO, :COMANDO)"),
            {{QStringLiteral("ID"), dataset::FieldType::Integer, db::Value(id)},
             {QStringLiteral("NOME"), dataset::FieldType::String, db::Value(nome)},
             {QStringLiteral("BANCO"), dataset::FieldType::String, db::Value(banco)},
             {QStringLiteral("COMANDO"), dataset::FieldType::Memo, db::Value(comando)}}};
        ASSERT_TRUE(modulo->ExecutaDMLParam(insere)) << modulo->GetMensagemErro().toStdString();
    }

    // Reads the rows the way the program does, through the catalogue query and gatilhosDoConjunto.
    // If no data set comes back the result is an empty vector, so the caller's checks fail without
    // a null pointer being followed.
    std::vector<Gatilho> leCatalogo() {
        std::unique_ptr<dataset::ClientDataSet> cds;
        EXPECT_TRUE(modulo->RetornaDataset(cds, kConsultaCatalogoGatilhos, QString()))
            << modulo->GetMensagemErro().toStdString();
        return cds ? gatilhosDoConjunto(*cds) : std::vector<Gatilho>{};
    }

    // Inserts a DMS contact and answers how many queue rows it left.
    int filaAposContato(int contato) {
        const bool inseriu = modulo->ExecutaDireto(
            QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) "
                           "values (1, 1, %1, CURRENT_TIMESTAMP)")
                .arg(contato));
        EXPECT_TRUE(inseriu) << modulo->GetMensagemErro().toStdString();
        // A count of 1 shows that the trigger fired for this contact and 0 that it did not. Each
        // call needs a contact number not used before, or rows queued earlier would be counted
        // too.
        return modulo->ExecutaSQLInteger(
            QStringLiteral("select count(*) from QXS_ORDER_ENV where CONTATO = '%1'").arg(contato));
    }

    // Reads the state from Firebird's own system table: 1 is inactive, 0 is active, and a null is
    // counted as active.
    int inativo(const QString &nome) {
        return modulo->ExecutaSQLInteger(
            QStringLiteral(
                "select coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS where RDB$TRIGGER_NAME = '%1'")
                .arg(nome));
    }

    // Members are destroyed in reverse order, so the connection module goes before the server it
    // talks to. Keep the server declared first.
    ServidorMestrio servidor;
    std::unique_ptr<client::TdmConexaoQxSZK> modulo;
    testing::AvisosGravados avisos;
};

// Follows one trigger through its whole life: install, fire, disable, stay silent, enable, fire
// again. The contacts 101, 102 and 103 keep the three queue counts apart.
TEST_F(GatilhosFirebird, InstalledTriggerQueuesADmsChangeAndTheSwitchesTurnItOffAndOn) {
    // Rows of the other kinds would fail on Firebird: they must be skipped.
    catalogo(1, "QXS_TESTE_CONTATO", "O", "CREATE OR REPLACE TRIGGER QXS_TESTE_CONTATO BEGIN NULL; END;");
    catalogo(2, "QXS_TESTE_CONTATO", "F", kGatilhoContato);
    catalogo(3, "QXS_TESTE_CONTATO", "S", "CREATE TRIGGER QXS_TESTE_CONTATO ON CAC_CONTATO AS SELECT 1");
    // Three rows share one name and differ in their letter. Sorted by BANCO they come back as F,
    // O, S, so the row with id 2 is first although it was inserted second.
    const std::vector<Gatilho> linhas = leCatalogo();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].banco, "F");  // the catalogue's order: BANCO, ID_GATILHO
    // The text still has its CR LF line ends at this point, which proves that the later absence of
    // carriage returns is the installer's work and not the catalogue's.
    EXPECT_EQ(linhas[0].comando, kGatilhoContato);

    ExecutorConexao executor(*modulo);
    TInstaladorGatilhos instalador(executor, modulo->sPbBancoRemoto, avisos.sink());
    // Success also proves the filter by letter: the Oracle or the SQL Server text would have been
    // refused by Firebird and counted as an error.
    EXPECT_TRUE(instalador.AtualizaBD(linhas).ok());
    EXPECT_EQ(avisos.textos, QStringList{"I: Processo executado com sucesso!"});

    // Reads back the source that Firebird stored: the line feeds are kept and the carriage returns
    // are gone.
    const QString fonte = modulo->ExecutaSQLString(
        "select RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'QXS_TESTE_CONTATO'");
    EXPECT_TRUE(fonte.contains("DECLARE VARIABLE V VARCHAR(20);\n")) << fonte.toStdString();
    EXPECT_FALSE(fonte.contains('\r'));
    EXPECT_EQ(filaAposContato(101), 1);

    // A trigger outside the catalogue whose name starts with QXS is switched too.
    ASSERT_TRUE(modulo->ExecutaDireto(
        "CREATE TRIGGER QXS_FORA_CATALOGO FOR CAC_CONTATO ACTIVE BEFORE UPDATE AS BEGIN END"));

    // The recorder only appends, so it is emptied before each step to compare that step's messages
    // alone.
    avisos.textos.clear();
    // The switch finds its triggers in the database's system tables by the QXS prefix and not in
    // the catalogue rows, which is why the trigger created by hand changes state as well.
    EXPECT_TRUE(instalador.AlteraGatilhos(AcaoGatilhos::Desabilita).ok());
    EXPECT_EQ(avisos.textos, QStringList{"I: Gatilhos desabilitados com sucesso!"});
    EXPECT_EQ(inativo("QXS_TESTE_CONTATO"), 1);
    EXPECT_EQ(inativo("QXS_FORA_CATALOGO"), 1);
    EXPECT_EQ(filaAposContato(102), 0);

    avisos.textos.clear();
    EXPECT_TRUE(instalador.AlteraGatilhos(AcaoGatilhos::Habilita).ok());
    EXPECT_EQ(avisos.textos, QStringList{"I: Gatilhos habilitados com sucesso!"});
    EXPECT_EQ(inativo("QXS_TESTE_CONTATO"), 0);
    EXPECT_EQ(inativo("QXS_FORA_CATALOGO"), 0);
    EXPECT_EQ(filaAposContato(103), 1);
}

// The bad row stands in the middle, so the third trigger can exist only if the loop went on after
// the failure.
TEST_F(GatilhosFirebird, OneFailingRowAmongThreeLetsTheOthersInstallAndEndsWithWarnings) {
    catalogo(1, "QXS_UM", "F", "CREATE OR ALTER TRIGGER QXS_UM FOR CAC_CONTATO AFTER UPDATE AS BEGIN END");
    catalogo(2, "QXS_DOIS", "F",
             "CREATE OR ALTER TRIGGER QXS_DOIS FOR TABELA_QUE_NAO_EXISTE AFTER UPDATE AS BEGIN END");
    catalogo(3, "QXS_TRES", "F",
             "CREATE OR ALTER TRIGGER QXS_TRES FOR CAC_CONTATO AFTER DELETE AS BEGIN END");
    ExecutorConexao executor(*modulo);
    TInstaladorGatilhos instalador(executor, modulo->sPbBancoRemoto, avisos.sink());
    const ResultadoGatilhos resultado = instalador.AtualizaBD(leCatalogo());

    EXPECT_EQ(resultado.erros, 1);
    ASSERT_EQ(avisos.textos.size(), 2);
    // Only the start of the message and the table's name are compared, because the rest is the
    // database's own wording.
    EXPECT_TRUE(avisos.textos[0].startsWith("E: Erro ao criar gatilho no banco de dados - "));
    EXPECT_TRUE(avisos.textos[0].contains("TABELA_QUE_NAO_EXISTE")) << avisos.textos[0].toStdString();
    EXPECT_EQ(avisos.textos[1], "A: Processo executado com advertências!");
    // QXS_UM and QXS_TRES exist and QXS_DOIS does not, which makes two.
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME in "
                                        "('QXS_UM', 'QXS_DOIS', 'QXS_TRES')"),
              2);
}

// Uses the executor without an installer. The name holds an apostrophe, which would end a quoted
// literal if the value were pasted into the SQL text; finding the row shows that it was bound as a
// parameter. The commands "x" and "y" are never run.
TEST_F(GatilhosFirebird, TheConnectionExecutorBindsItsValuesAndReportsAFailedQuery) {
    catalogo(1, "QXS_O'Brien", "F", "x");
    catalogo(2, "QXS_OUTRO", "F", "y");
    ExecutorConexao executor(*modulo);
    const auto linhas =
        executor.consulta("select ID_GATILHO, NOME from QXS_GATILHO where NOME = :NOME and BANCO = :BANCO",
                          {{"NOME", dataset::FieldType::String, db::Value("QXS_O'Brien")},
                           {"BANCO", dataset::FieldType::String, db::Value("F")}});
    ASSERT_TRUE(linhas);
    // The integer id comes back as the text "1", since the executor turns each field into a
    // string.
    EXPECT_EQ(*linhas, (std::vector<QStringList>{{"1", "QXS_O'Brien"}}));

    // A query that fails must give no value, not an empty list, and the error text must still be
    // readable afterwards.
    EXPECT_FALSE(executor.consulta("select NADA from TABELA_QUE_NAO_EXISTE", {}));
    EXPECT_TRUE(executor.mensagemErro().contains("TABELA_QUE_NAO_EXISTE"))
        << executor.mensagemErro().toStdString();
    // The module's query set is left without the executor's values for its next user.
    EXPECT_TRUE(modulo->cdsConsulta.params().isEmpty());
}

}  // namespace
}  // namespace qxs::config
