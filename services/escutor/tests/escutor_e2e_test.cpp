// The listener service in the process against the real application server on the embedded database: the
// start and its interval, the pass tick with its progress lines and a record at fault, the watch and the
// hang guard with a fixed clock, and the dealer-update check with a recording updater; and on a database
// behind a Firebird server of the test that dies under a pass, the watch that stops vouching for a listener
// whose pass is off.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "client/parametros_conexao.h"
#include "envio_fixture.h"
#include "escutor/svr_listener.h"
#include "files/drive_path.h"
#include "files/file_version.h"
#include "qstring_printer.h"
#include "rtl/clock.h"
#include "schema_testing/test_database.h"
#include "server/server_secrets.h"
#include "service/pause.h"
#include "settings/registry.h"

QXS_FILE_VERSION(1, 0, 0, 3);

namespace qxs::escutor {
namespace {

using services::testing::kDealer;
using services::testing::kProcesso;

constexpr double kSegundo = 1.0 / (24 * 60 * 60);

class Escutor : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        configuracao.Servidor = "127.0.0.1";
        configuracao.Porta = QString::number(servidor.porta());
        configuracao.Numero_DN = kDealer;
        configuracao.Utiliza_Recover = "N";
        configuracao.tempos.esperaFalha = std::chrono::milliseconds(0);
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, PASTA_ATUALIZA_QXS, "
            "PASTA_PROGRAMA_QXS, PASTA_SERVICO_WEB_QXS) values (:DN, 1, 1, :LOG, :A, :P, :W)",
            {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", servidor.pasta().file("logs")),
             services::ValorTexto("A", pasta("atualiza")), services::ValorTexto("P", pasta("programa")),
             services::ValorTexto("W", pasta("web"))});
        executa("create table FILA (ID integer, FLAG char(1))");
        servico = novoServico();
    }
    std::unique_ptr<TUEscutor> novoServico() {
        auto s = std::make_unique<TUEscutor>([this] { return configuracao; });
        s->executaScript = [this](const QString &caminho, const service::ShellScript &script) {
            scripts << caminho + "\n" + QString::fromUtf8(script.text());
        };
        s->escuta.pausa = [this](std::chrono::milliseconds) {
            executa("update QXS_COMANDO set STATUS = 'S' where STATUS is null");
        };
        s->escuta.paraSolicitada = [] { return false; };
        s->arquivoRecuperacao = servidor.pasta().file("EscutorRec.log");
        return s;
    }
    QString pasta(const QString &nome) const {
        const QString caminho = servidor.pasta().file(nome);
        QDir().mkpath(caminho);
        return caminho;
    }
    QStringList logServico() const {
        QFile arquivo(servidor.pasta().file("logs/SrvMonZK.log"));
        if (!arquivo.open(QIODevice::ReadOnly)) return {};
        QStringList linhas;
        for (const QString &l : QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts))
            linhas << l.mid(24);
        return linhas;
    }
    void limpaLog() { QFile::remove(servidor.pasta().file("logs/SrvMonZK.log")); }
    void registroEscuta(const QString &processo, const QString &marca) {
        registro(processo, "select 1 from RDB$DATABASE", 1, 3, "F", processo);
        executa("update QXS_REGISTROS set SQL_LISTENER = :Q, SQL_LISTENER_UPDATE = :M where PROCESSO = :P",
                {services::ValorTexto("Q", "select ID as COMPLEMENTO from FILA where FLAG = 'N' order by ID"),
                 services::ValorTexto("M", marca), services::ValorTexto("P", processo)});
    }
    QString monitorEscutor() {
        return linhas("select STATUS, DTR_STATUS from QXS_MONITOR where SERVICO = 'Monitor qxs_comando'").value(0);
    }

    ConfiguracaoEscutor configuracao;
    std::unique_ptr<TUEscutor> servico;
    QStringList scripts;
};

TEST_F(Escutor, TheIntervalTableAndTheStartMarksEveryParameterRow) {
    executa("insert into QXS_PARAMETROS_SERVICO (ID, MONITORANDO) values (2, 'N')");
    const struct {
        const char *tempo;
        int segundos;
    } casos[] = {{"null", 5}, {"3", 5}, {"4", 5}, {"5", 5}, {"120", 120}, {"121", 5}};
    for (const auto &c : casos) {
        executa(QStringLiteral("update QXS_PARAMETROS_SERVICO set TEMPO_LISTENER = %1, MONITORANDO = 'N'")
                    .arg(c.tempo));
        limpaLog();
        auto s = novoServico();
        ASSERT_TRUE(s->start()) << logServico().join("\n").toStdString();
        EXPECT_EQ(logServico(), QStringList({"Monitoramento iniciado em intervalo de " +
                                             QString::number(c.segundos) + " segundos."}))
            << c.tempo;
        EXPECT_EQ(s->tmrMonitor.interval(), c.segundos * 1000) << c.tempo;
        EXPECT_TRUE(s->tmrMonitor.isActive());
        EXPECT_EQ(linhas("select MONITORANDO from QXS_PARAMETROS_SERVICO"), QStringList({"S", "S"})) << c.tempo;
        EXPECT_EQ(monitorEscutor().section('|', 0, 0), "A");
        s->stop();
        EXPECT_EQ(monitorEscutor().section('|', 0, 0), "P");
    }
    EXPECT_EQ(logServico().mid(1), QStringList({"Requisição de Parada.", "Serviço Parado."}));
}

TEST_F(Escutor, AStartWithoutServerLogsAndRestarts) {
    configuracao.Porta = "1";
    QDir().mkpath(files::drivePath("\\ZK"));
    QFile::remove(files::drivePath("\\ZK\\SrvMonZK.log"));
    EXPECT_FALSE(servico->start());
    QFile arquivo(files::drivePath("\\ZK\\SrvMonZK.log"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(arquivo.readAll()).mid(24).startsWith("Exception ao Iniciar: ["));
    EXPECT_EQ(scripts.size(), 1);
}

TEST_F(Escutor, NullOrBlankFoldersAreLookedUpAtTheDriveRootUnderItsRoot) {
    QString raiz = files::driveRoot();
    if (!raiz.endsWith(u'/')) raiz += u'/';
    const QString log = files::drivePath("\\ZK\\SrvMonZK.log");
    QDir().mkpath(QFileInfo(log).path());
    for (const char *valor : {"null", "'   '"}) {
        executa(QStringLiteral("update ZKB_PARAMETRO set DIRETORIO_LOG = %1, PASTA_ATUALIZA_QXS = %1, "
                               "PASTA_PROGRAMA_QXS = %1, PASTA_SERVICO_WEB_QXS = %1")
                    .arg(valor));
        QFile::remove(log);
        auto s = novoServico();
        ASSERT_TRUE(s->start()) << valor;
        // The log folder keeps its own guard: the log stays at the start's path.
        EXPECT_EQ(s->DirLog, log) << valor;
        s->VerificaAtualizacoes();
        QFile arquivo(log);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << valor;
        EXPECT_TRUE(QString::fromUtf8(arquivo.readAll())
                        .contains("[Erro ao abrir o arquivo [" + raiz + "ArquivosDN.dat].]"))
            << valor;
        s->stop();
    }
}

TEST_F(Escutor, ProgressLinesOnTheFirstPassAndEveryHundredth) {
    registroEscuta("P1", "update FILA set FLAG = 'S' where ID = :COMPLEMENTO");
    ASSERT_TRUE(servico->start());
    limpaLog();
    QList<int> passagensComProgresso;
    for (int passagem = 1; passagem <= 102; ++passagem) {
        const int antes = int(logServico().size());
        servico->tmrMonitorTimer();
        const QStringList novas = logServico().mid(antes);
        if (novas.contains("Verificando Atualizações.")) {
            passagensComProgresso << passagem;
            EXPECT_TRUE(novas.contains("Verificando Serviços Monitorados."));
            EXPECT_TRUE(novas.contains("Processo [P1]"));
        } else {
            EXPECT_FALSE(novas.contains("Processo [P1]")) << passagem;
        }
    }
    EXPECT_EQ(passagensComProgresso, QList<int>({1, 101}));
    // The missing update list is logged with the same rhythm, and never restarts the listener.
    EXPECT_EQ(logServico().filter("Exception ao verficar atualizações: [Erro ao abrir o arquivo [").size(), 2);
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_TRUE(servico->tmrMonitor.isActive());
}

TEST_F(Escutor, ARecordAtFaultIsLoggedAndTheNextOneServed) {
    registroEscuta("P1", "update NAO_EXISTE set X = 1");
    registroEscuta("P2", "update FILA set FLAG = 'S' where ID = :COMPLEMENTO");
    executa("insert into FILA (ID, FLAG) values (7, 'N')");
    ASSERT_TRUE(servico->start());
    servico->tmrMonitorTimer();
    const QStringList log = logServico();
    EXPECT_EQ(log.filter("Exception ao verficar serviços monitorados: [23 - Processo [P1] ").size(), 1)
        << log.join("\n").toStdString();
    EXPECT_TRUE(log.contains("Gravou QXS_COMANDO - Processo [P2]")) << log.join("\n").toStdString();
    EXPECT_EQ(linhas("select PROCESSO, COMPLEMENTO_SQL, STATUS from QXS_COMANDO"), QStringList({"P2|7|S"}));
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_TRUE(servico->tmrMonitor.isActive());
}

TEST_F(Escutor, AFailingPassLogsItsStepAndRestarts) {
    ASSERT_TRUE(servico->start());
    servico->sPvSQLBusca = "select PROCESSO from NAO_EXISTE";
    servico->tmrMonitorTimer();
    EXPECT_EQ(logServico().filter("Exception ao verficar serviços monitorados: [20 - ").size(), 1)
        << logServico().join("\n").toStdString();
    EXPECT_EQ(scripts.size(), 1);
    EXPECT_FALSE(servico->tmrMonitor.isActive());
}

TEST_F(Escutor, TheGuardAndTheWatchWithAFixedClock) {
    executa("update QXS_PARAMETROS_SERVICO set TEMPO_LISTENER = 120");
    rtl::DateTime agora = rtl::now();
    rtl::ScopedClock relogio([&] { return agora; });
    ASSERT_TRUE(servico->start());
    // The longest interval: the guard at 60 and 120 seconds finds the pass on time, the first pass ends at
    // 120 seconds, and the guard at 180 seconds finds it on time again.
    for (int vez = 0; vez < 2; ++vez) {
        agora += 60 * kSegundo;
        servico->tmrTravamentoTimer();
    }
    servico->tmrMonitorTimer();
    agora += 60 * kSegundo;
    servico->tmrTravamentoTimer();
    EXPECT_TRUE(scripts.isEmpty());

    // The watch writes only when the engine's last monitor write is older than 30 seconds.
    QFile::remove(servico->arquivoRecuperacao);
    servico->GUtilizaRecover = "S";
    servico->modulo->tPbUltMon = agora - 29 * kSegundo;
    executa("update QXS_MONITOR set STATUS = 'X'");
    servico->tmrMonitorWSTimer();
    EXPECT_EQ(monitorEscutor().section('|', 0, 0), "X");
    EXPECT_FALSE(QFileInfo::exists(servico->arquivoRecuperacao));
    servico->modulo->tPbUltMon = agora - 31 * kSegundo;
    servico->tmrMonitorWSTimer();
    EXPECT_EQ(monitorEscutor().section('|', 0, 0), "A");
    EXPECT_TRUE(QFileInfo::exists(servico->arquivoRecuperacao));

    // A stalled pass ("S"): no restart script, and the watch leaves the row and the heartbeat to age.
    agora += 181 * kSegundo;
    QFile::remove(servico->arquivoRecuperacao);
    executa("update QXS_MONITOR set STATUS = 'X'");
    servico->modulo->tPbUltMon = agora - 31 * kSegundo;
    servico->tmrTravamentoTimer();
    servico->tmrMonitorWSTimer();
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_EQ(monitorEscutor().section('|', 0, 0), "X");
    EXPECT_FALSE(QFileInfo::exists(servico->arquivoRecuperacao));
    // With "N" the guard runs the restart script: stop, kill by the program's path, start.
    servico->GUtilizaRecover = "N";
    servico->tmrTravamentoTimer();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(scripts[0].startsWith(servidor.pasta().file("logs") + "/QxLisRestart.sh\n")) << scripts[0].toStdString();
    EXPECT_TRUE(scripts[0].contains("'sc' 'stop' 'UEscutor'\nsleep 15\n")) << scripts[0].toStdString();
    EXPECT_TRUE(scripts[0].contains("'taskkill' '/F' '/IM'")) << scripts[0].toStdString();
    EXPECT_TRUE(scripts[0].contains("sleep 3\n'" + service::svcProgram() + "' 'sc' 'start' 'UEscutor'"))
        << scripts[0].toStdString();
}

TEST_F(Escutor, TheWatchAndTheGuardWaitForTheStart) {
    servico->tmrMonitorWSTimer();
    servico->tmrTravamentoTimer();
    EXPECT_TRUE(scripts.isEmpty());
    EXPECT_TRUE(linhas("select SERVICO from QXS_MONITOR").isEmpty());
}

// The update check over the three folders, with a recording updater.
class Atualizacao : public Escutor {
protected:
    void SetUp() override {
        Escutor::SetUp();
        if (HasFatalFailure()) return;
        base = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString p : {"atualiza", "programa", "web"})
            ::chmod(QFile::encodeName(pasta(p)).constData(), 0755);
        chamadas = servidor.pasta().file("chamadas.txt");
        atualizador("programa", 0);
        lista("[APLICACAO]=Envidor,Escutor\r\n[WEB]=Colektra,Modulo\r\n");
        for (const QString f : {"Envidor", "Escutor"}) {
            arquivo("atualiza/" + f, 0);
            arquivo("programa/" + f, 0);
        }
        for (const QString f : {"Colektra", "Modulo"}) {
            arquivo("atualiza/" + f, 0);
            arquivo("web/" + f, 0);
        }
        ASSERT_TRUE(servico->start());
        limpaLog();
    }
    void arquivo(const QString &nome, int segundos, const QByteArray &texto = "x") {
        QFile f(servidor.pasta().file(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        f.flush();
        f.setFileTime(base.addSecs(segundos), QFileDevice::FileModificationTime);
        f.close();
        ::chmod(QFile::encodeName(f.fileName()).constData(), 0755);
    }
    void lista(const QByteArray &texto) { arquivo("atualiza/ArquivosDN.dat", 0, texto); }
    // An updater that records its arguments.
    void atualizador(const QString &pastaNome, int segundos) {
        arquivo(pastaNome + "/Renovo", segundos,
                "#!/bin/sh\necho \"" + pastaNome.toUtf8() + " $*\" >> '" + chamadas.toUtf8() + "'\n");
    }
    // The updater's recorded calls once there are `esperadas` (or after a while), then a moment later, so
    // that a call too many shows.
    QStringList chamadasFeitas(int esperadas = 1) {
        const auto le = [this] {
            QFile f(chamadas);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                               : QStringList();
        };
        for (int i = 0; i < 200 && le().size() < esperadas; ++i) service::pause(std::chrono::milliseconds(20));
        service::pause(std::chrono::milliseconds(100));
        return le();
    }

    QDateTime base;
    QString chamadas;
};

TEST_F(Atualizacao, ANewerProgramFileStartsTheUpdaterOnce) {
    arquivo("atualiza/Envidor", 60);
    arquivo("atualiza/Escutor", 60);
    servico->VerificaAtualizacoes();
    EXPECT_TRUE(servico->bLcAtualiza);
    EXPECT_EQ(chamadasFeitas(), QStringList({"programa /AUT=S /DN=" + kDealer}));
    // The loop stops at the first newer program file.
    EXPECT_EQ(logServico().size(), 2) << logServico().join("\n").toStdString();
    EXPECT_TRUE(logServico().value(0).startsWith(servidor.pasta().file("atualiza/Envidor") + " "));
    servico->VerificaAtualizacoes();
    servico->tmrMonitorTimer();
    service::pause(std::chrono::milliseconds(200));
    EXPECT_EQ(chamadasFeitas().size(), 1);
    // A later restart stops and kills the listener without starting it: the updater starts the services.
    servico->ReiniciaServico();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(scripts[0].contains("taskkill"));
    EXPECT_FALSE(scripts[0].contains("'start'")) << scripts[0].toStdString();
}

TEST_F(Atualizacao, UpdateTable) {
    // Each case changes one file's time (or removes it when `segundos` is 0) in a fresh setting.
    const struct {
        const char *nome;
        QString arquivo;
        int segundos;
        bool inicia;
    } casos[] = {
        {"programs current, one web file newer", "atualiza/Modulo", 60, true},
        {"nothing newer", {}, 0, false},
        {"installed files newer", "programa/Escutor", 60, false},
        {"a program file missing from the program folder", "programa/Escutor", 0, true},
        {"a web file missing from the update folder", "atualiza/Colektra", 0, false},
    };
    for (const auto &c : casos) {
        auto s = novoServico();
        ASSERT_TRUE(s->start());
        if (!c.arquivo.isEmpty() && c.segundos != 0) arquivo(c.arquivo, c.segundos);
        if (!c.arquivo.isEmpty() && c.segundos == 0) QFile::remove(servidor.pasta().file(c.arquivo));
        s->VerificaAtualizacoes();
        EXPECT_EQ(s->bLcAtualiza, c.inicia) << c.nome;
        EXPECT_EQ(chamadasFeitas(c.inicia ? 1 : 0).size(), c.inicia ? 1 : 0) << c.nome;
        QFile::remove(chamadas);
        if (!c.arquivo.isEmpty()) arquivo(c.arquivo, 0);
    }
}

TEST_F(Atualizacao, ListedNamesThatAreNotPlainFileNamesAreNotCompared) {
    // The updater copies plain names only: a newer file under another name would start it at every pass.
    ASSERT_TRUE(QDir(servidor.pasta().path()).mkpath("atualiza/sub"));
    arquivo("atualiza/sub/Novo", 60);
    lista("[APLICACAO]=Envidor,Escutor,sub/Novo\r\n[WEB]=Colektra,Modulo,sub\\Novo,sub/Novo\r\n");
    servico->VerificaAtualizacoes();
    EXPECT_FALSE(servico->bLcAtualiza);
    EXPECT_TRUE(chamadasFeitas(0).isEmpty());
    // The same file under a plain name is compared.
    arquivo("atualiza/Novo", 60);
    lista("[APLICACAO]=Envidor,Escutor,Novo\r\n[WEB]=Colektra,Modulo\r\n");
    servico->VerificaAtualizacoes();
    EXPECT_TRUE(servico->bLcAtualiza);
    EXPECT_EQ(chamadasFeitas().size(), 1);
}

TEST_F(Atualizacao, ANewerUpdaterIsCopiedBeforeTheComparison) {
    atualizador("atualiza", 60);
    arquivo("atualiza/Escutor", 60);
    servico->VerificaAtualizacoes();
    // The copied updater ran: it says it is the update folder's.
    EXPECT_EQ(chamadasFeitas(), QStringList({"atualiza /AUT=S /DN=" + kDealer}));
    EXPECT_EQ(QFileInfo(servidor.pasta().file("programa/Renovo")).lastModified(),
              QFileInfo(servidor.pasta().file("atualiza/Renovo")).lastModified());
    EXPECT_EQ(logServico().size(), 4) << logServico().join("\n").toStdString();
}

TEST_F(Atualizacao, AGroupWritableUpdateFolderCopiesAndStartsNothing) {
    atualizador("atualiza", 60);
    arquivo("atualiza/Escutor", 60);
    ::chmod(QFile::encodeName(servidor.pasta().file("atualiza")).constData(), 0775);
    servico->VerificaAtualizacoes();
    EXPECT_FALSE(servico->bLcAtualiza);
    service::pause(std::chrono::milliseconds(200));
    EXPECT_FALSE(QFileInfo::exists(chamadas));
    EXPECT_NE(QFileInfo(servidor.pasta().file("programa/Renovo")).lastModified(),
              QFileInfo(servidor.pasta().file("atualiza/Renovo")).lastModified());
    EXPECT_EQ(logServico().size(), 1) << logServico().join("\n").toStdString();
    EXPECT_EQ(logServico().filter("Atualização recusada: [" + servidor.pasta().file("atualiza") + "]").size(), 1)
        << logServico().join("\n").toStdString();
    // The next passes say it again only on the hundredth.
    servico->VerificaAtualizacoes();
    EXPECT_EQ(logServico().size(), 1);
    EXPECT_TRUE(scripts.isEmpty());
}

// What the watch left: the listener's and the collector's monitor status and whether the heartbeat file was
// written.
struct Vigia {
    QString escutor;
    QString collector;
    bool arquivo;
    bool operator==(const Vigia &) const = default;
};

void PrintTo(const Vigia &v, std::ostream *os) {
    *os << "{escutor " << v.escutor.toStdString() << ", collector " << v.collector.toStdString()
        << ", arquivo " << v.arquivo << "}";
}

// The listener on the application server of a database behind a Firebird server of the test, which the test
// kills and starts again a moment later, as the server's supervisor does.
class EscutorBancoServido : public ::testing::Test {
protected:
    static server::testing::OpcoesServidor servidorDoBanco(const schema::testing::ServedTestDatabase &banco) {
        server::testing::gravaSegredosDeTeste();
        settings::Registry r(settings::Hive::Machine);
        r.writeString(server::kChaveMestrio, server::kValorUsuarioSysdba, "SYSDBA");
        r.writeSecret(server::kChaveMestrio, server::kValorSenhaSysdba, banco.password());
        server::testing::OpcoesServidor opcoes;
        opcoes.banco = banco.name();
        return opcoes;
    }
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        banco.connect().execute(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG) values (:DN, 1, 1, :LOG)",
            {db::Value(kDealer), db::Value(servidor.pasta().file("logs"))});
    }
    std::unique_ptr<TUEscutor> novoServico(const QString &recuperacao) {
        configuracao.Servidor = "127.0.0.1";
        configuracao.Porta = QString::number(servidor.porta());
        configuracao.Numero_DN = kDealer;
        configuracao.Utiliza_Recover = recuperacao;
        configuracao.tempos.esperaFalha = std::chrono::milliseconds(0);
        auto s = std::make_unique<TUEscutor>([this] { return configuracao; });
        s->executaScript = [this](const QString &caminho, const service::ShellScript &) {
            scripts << caminho;
        };
        s->arquivoRecuperacao = servidor.pasta().file("EscutorRec.log");
        return s;
    }
    QString status(const QString &servico) const {
        db::ResultSet r =
            banco.connect().query("select STATUS from QXS_MONITOR where SERVICO = :S", {db::Value(servico)});
        return r.rows.empty() ? QString() : r.rows.at(0).at(0).toString();
    }
    QStringList logServico() const {
        QFile arquivo(servidor.pasta().file("logs/SrvMonZK.log"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()).split("\r\n")
                                                 : QStringList();
    }

    // What three watch ticks, ten seconds apart and each finding the last monitor write older than 30
    // seconds, leave (the rows marked "X" and the heartbeat file removed before).
    Vigia vigia(TUEscutor &s, rtl::DateTime &agora) {
        QFile::remove(s.arquivoRecuperacao);
        banco.connect().execute("update QXS_MONITOR set STATUS = 'X'");
        for (int tique = 0; tique < 3; ++tique) {
            agora += 10 * kSegundo;
            s.modulo->tPbUltMon = agora - 31 * kSegundo;
            s.tmrMonitorWSTimer();
        }
        return {status(services::kServicoEscutor), status(services::kServicoCollector),
                QFileInfo::exists(s.arquivoRecuperacao)};
    }

    schema::testing::ServedTestDatabase banco;
    server::testing::ServidorMestrio servidor{servidorDoBanco(banco)};
    ConfiguracaoEscutor configuracao;
    QStringList scripts;
};

TEST_F(EscutorBancoServido, APassSwitchedOffLeavesTheRowAndTheHeartbeatToAge) {
    // "S": the recovery service watches the heartbeat file; another text keeps no file, and nothing restarts
    // the listener either. Within the hang limit all along, so only the switched-off pass tells.
    const struct {
        const char *recuperacao;
        bool arquivo;
    } casos[] = {{"S", true}, {"s", false}};
    for (const auto &c : casos) {
        rtl::DateTime agora = rtl::now();
        rtl::ScopedClock relogio([&] { return agora; });
        auto s = novoServico(c.recuperacao);
        ASSERT_TRUE(s->start()) << logServico().join("\n").toStdString();
        s->tmrMonitorTimer();
        ASSERT_TRUE(s->tmrMonitor.isActive()) << logServico().join("\n").toStdString();
        // While the passes succeed the watch keeps the listener's row and its heartbeat fresh.
        EXPECT_EQ(vigia(*s, agora), (Vigia{"A", "P", c.arquivo})) << c.recuperacao;

        // The database server dies under a pass, which is switched off for good (no restart script in this
        // mode), and comes back a second later.
        banco.server().kill();
        agora += 5 * kSegundo;
        s->tmrMonitorTimer();
        EXPECT_FALSE(s->tmrMonitor.isActive()) << c.recuperacao;
        EXPECT_EQ(logServico().filter("Exception ao verficar serviços monitorados: [").size(), 1)
            << logServico().join("\n").toStdString();
        EXPECT_TRUE(scripts.isEmpty());
        banco.server().start();
        // The watch still reaches the database (the collector's row), but no longer says that the listener
        // lives: its row and heartbeat age, and the recovery service and the monitors see it stopped.
        EXPECT_EQ(vigia(*s, agora), (Vigia{"X", "P", false})) << c.recuperacao;

        // A pass that ends again (after a restart of the pass within the tick) has the watch vouch again.
        s->tmrMonitorTimer();
        ASSERT_TRUE(s->tmrMonitor.isActive()) << logServico().join("\n").toStdString();
        EXPECT_EQ(vigia(*s, agora), (Vigia{"A", "P", c.arquivo})) << c.recuperacao;
        s->stop();
        QFile::remove(servidor.pasta().file("logs/SrvMonZK.log"));
    }
}

}  // namespace
}  // namespace qxs::escutor
