// The sender's start, ticks and stop in the process against the real application server on the embedded
// database and the test's endpoint.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/parametros_conexao.h"
#include "envidor/srv_qxs.h"
#include "envio_fixture.h"
#include "files/drive_path.h"
#include "files/file_version.h"
#include "service/pause.h"
#include "testsupport/free_port.h"

// The same number as in the sender's own main; the monitor row is checked against it below.
QXS_FILE_VERSION(1, 0, 0, 4);

namespace qxs::envidor {
namespace {

using services::testing::kDealer;
using services::testing::kProcesso;

// Holds the service as an object of the test, so ticks can be called directly and settings changed
// without the machine settings being read.
class Inicio : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        configuracao.Servidor = "127.0.0.1";
        configuracao.Porta = QString::number(servidor.porta());
        configuracao.Numero_DN = kDealer;
        // With "N" a failure reaches executaScript, which is replaced below to record the script's
        // path instead of running it.
        configuracao.Utiliza_Recover = "N";
        configuracao.tempos.esperaInicio = std::chrono::milliseconds(0);
        configuracao.tempos.esperaFalha = std::chrono::milliseconds(0);
        // The settings are copied when start runs, not here, so a test can still change
        // `configuracao` after SetUp.
        servico = std::make_unique<TUSrvQxS>([this] { return configuracao; });
        servico->executaScript = [this](const QString &caminho, const service::ShellScript &) {
            scripts << caminho;
        };
    }
    // The blank before the log folder and the slash after the work folder are deliberate: the
    // start must give "logs/SrvQxS.log" and "trab/", without the blank and without a second slash.
    void pastas() {
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
            "values "
            "(:DN, 1, 1, :LOG, :TRAB)",
            {services::ValorTexto("DN", kDealer),
             services::ValorTexto("LOG", " " + servidor.pasta().file("logs")),
             services::ValorTexto("TRAB", servidor.pasta().file("trab") + "/")});
    }
    // Reads the dealer's log and cuts the first 24 characters of each line; empty when there is no
    // such file.
    QStringList logServico() const {
        QFile arquivo(servidor.pasta().file("logs/SrvQxS.log"));
        if (!arquivo.open(QIODevice::ReadOnly)) return {};
        QStringList linhas;
        for (const QString &l : QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts))
            linhas << l.mid(24);
        return linhas;
    }

    // Declared before `servico`, whose settings function reads it through the fixture, so it is
    // destroyed after the service.
    ConfiguracaoEnvidor configuracao;
    std::unique_ptr<TUSrvQxS> servico;
    QStringList scripts;
};

// Walks through start, one tick and stop in one process and compares the log, the monitor row and
// the command's status after each step.
TEST_F(Inicio, StartLinesTicksAndStop) {
    pastas();
    // A port other than 5050 shows that the value comes from the row and not from the default.
    executa("update QXS_PARAMETROS_SERVICO set LOGATIVO = 'S', TCP_PORTA = 5151 where ID = 1");
    executa("insert into QXS_VERSAO (PROGRAMA, VERSAO) values ('Envidor', '1.0.0.4')");
    ASSERT_TRUE(servico->start());
    EXPECT_EQ(servico->DirLog, servidor.pasta().file("logs") + "/SrvQxS.log");
    EXPECT_EQ(servico->DirTrab, servidor.pasta().file("trab") + "/");
    // The dealer's folders were made (one level), so no line says the working folder is missing.
    EXPECT_EQ(logServico(),
              QStringList({"Requisição de Início.",
                           "Banco de Dados [servidor:127.0.0.1 porta:" + configuracao.Porta + "]",
                           "Porta TCP [5151]", "DirTrabalho [" + servico->DirTrab + "]",
                           "Monitor habilitado.", "Serviço iniciado.", "Utiliza MQ [0]"}))
        << logServico().join("\n").toStdString();
    EXPECT_TRUE(servico->tmrVerComando.isActive());
    EXPECT_EQ(linhas("select SERVICO, STATUS, VERSAO from QXS_MONITOR"),
              QStringList({"Integracao qxs_comando|A|1.0.0.4"}));

    // A pending command is processed and posted at the next tick.
    executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (1, 'N1', 'S', 1, 1, 1)");
    registro("R1", "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");
    mapeiaPadrao("R1");
    comando(1, kProcesso);
    // Calls the tick directly, so the test does not depend on the three-second timer.
    servico->tmrVerComandoTimer();
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO where ID = 1"), QStringList({"S"}));
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    // Expected on the first tick already, because the start set UltLog to 0.
    EXPECT_TRUE(logServico().contains("Registros processados com sucesso."));
    // A tick that succeeded must not have asked for a restart.
    EXPECT_TRUE(scripts.isEmpty());

    servico->stop();
    EXPECT_EQ(linhas("select STATUS from QXS_MONITOR"), QStringList({"P"}));
    EXPECT_EQ(logServico().mid(logServico().size() - 2),
              QStringList({"Requisição de Parada.", "Serviço Parado."}));
    EXPECT_FALSE(servico->tmrVerComando.isActive());
}

// The work folder is two levels below an existing one and just one level is made, so "nao/existe"
// stays missing. The start succeeds all the same and names the folder in its second line.
TEST_F(Inicio, AWorkingFolderThatCannotBeMadeIsNamedInTheLog) {
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) values "
        "(:DN, 1, 1, :LOG, :TRAB)",
        {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", servidor.pasta().file("logs")),
         services::ValorTexto("TRAB", servidor.pasta().file("nao/existe"))});
    executa("update QXS_PARAMETROS_SERVICO set LOGATIVO = 'S' where ID = 1");
    ASSERT_TRUE(servico->start());
    EXPECT_EQ(logServico().mid(0, 2),
              QStringList({"Requisição de Início.", "Não foi possível encontrar o diretório de trabalho: " +
                                                        servidor.pasta().file("nao/existe") + "/"}));
    servico->stop();
}

// No dealer row is inserted, so the start takes the branch with the bare file name and the empty
// work folder.
TEST_F(Inicio, WithoutFolderRowsTheLogIsRelativeAndWithLogOffOnlyTheEngineWrites) {
    ASSERT_TRUE(servico->start());
    EXPECT_EQ(servico->DirLog, "SrvQxS.log");
    EXPECT_TRUE(servico->DirTrab.isEmpty());
    EXPECT_FALSE(servico->LogAtivo);
    // The relative name puts the log in the test's current directory, so it is removed here. With
    // LogAtivo off the stop adds no line of its own.
    QFile::remove("SrvQxS.log");
    servico->stop();
}

// Null and blanks must both lead to the drive root: with the root "/x" the log is "/x/SrvQxS.log"
// and the work folder "/x/".
TEST_F(Inicio, NullOrBlankFoldersAreTheDriveRootUnderItsRoot) {
    executa("update QXS_PARAMETROS_SERVICO set LOGATIVO = 'S' where ID = 1");
    QString raiz = files::driveRoot();
    if (!raiz.endsWith(u'/')) raiz += u'/';
    for (const char *valor : {"null", "'   '"}) {
        executa("delete from ZKB_PARAMETRO");
        // The value is put into the statement as SQL text, not bound, so that the first round
        // stores a real null and the second three blanks.
        executa(QStringLiteral("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, "
                               "DIRETORIO_TRABALHO) values (:DN, 1, 1, %1, %1)")
                    .arg(valor),
                {services::ValorTexto("DN", kDealer)});
        // Without this the second round could pass on lines written by the first.
        QFile::remove(raiz + "SrvQxS.log");
        // A new object per round, so no folder or log path is carried over.
        auto s = std::make_unique<TUSrvQxS>([this] { return configuracao; });
        s->executaScript = [](const QString &, const service::ShellScript &) {};
        ASSERT_TRUE(s->start()) << valor;
        EXPECT_EQ(s->DirLog, raiz + "SrvQxS.log") << valor;
        EXPECT_EQ(s->DirTrab, raiz) << valor;
        QFile log(raiz + "SrvQxS.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << valor;
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("DirTrabalho [" + raiz + "]")) << valor;
        s->stop();
    }
}

// Starts twice against a dead port: first without the log folder, where the failure must still end
// in a plain false, then with it, where the lines can be read.
TEST_F(Inicio, AStartAgainstAPortWhereNothingListensLogsItsCounterAndCause) {
    configuracao.Porta = QString::number(qxs::testing::freePort());
    EXPECT_FALSE(servico->start());
    const QString arquivo = files::drivePath("\\ZK\\SrvQxS.log");
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile::remove(arquivo);
    // The folder \ZK\ is not made by the service: with it there, the lines are written.
    EXPECT_FALSE(servico->start());
    QFile log(arquivo);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhasLog = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // Exactly the two lines of one failed start, the address with the counter and then the cause,
    // since the file was removed just before the second one.
    ASSERT_EQ(linhasLog.size(), 2);
    EXPECT_EQ(linhasLog[0].mid(24), "Erro ao iniciar serviço. Banco de Dados [servidor:127.0.0.1 porta:" +
                                        configuracao.Porta + "] -> 0");
    EXPECT_FALSE(linhasLog[1].mid(24).isEmpty());
    EXPECT_FALSE(linhasLog[1].contains(server::testing::kSenhaRemota));
    // One script for each of the two failed starts; the missing log folder did not keep the first
    // from asking for its restart.
    EXPECT_EQ(scripts.size(), 2);
}

}  // namespace
}  // namespace qxs::envidor
