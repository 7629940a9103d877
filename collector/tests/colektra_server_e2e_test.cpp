// An installation as scripts/run sets it up: a private Firebird server owning the database, Colektra behind
// Apache httpd and mod_fcgid, and the application server Mestrio, all on that one database through the
// server. Values longer than their columns, TRACE, and load with processes killed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "collector/call_row_spool.h"
#include "collector/claim_processing.h"
#include "collector/data_module.h"
#include "collector/module_profile.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "collector_testing/configured_services.h"
#include "rpc/client.h"
#include "rpc/errors.h"
#include "schema_testing/test_database.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

const QByteArray kPrefixo = "/QorvDms/Colektra.dll";
const QString kSenhaRemota = QStringLiteral("par-do-teste-de-falhas");
const QString kChaveMestrio = QStringLiteral("Software\\Qorv\\Mestrio");

// The requests of the load: each writes its call row, whose ID_COMANDO is the request's ID.
struct Tipo {
    const char *path;
    const char *dtd;
    const char *name;
};
const Tipo kTipos[] = {
    {"/ShopData", "ShopData", "Hidden"},                         // not implemented
    {"/ShopData", "ShopData", "GetPrices"},                      // fixed, no such operation
    {"/BusinessPartnerData", "BusinessPartnerData", "Nothing"},  // not configured
};

// The installation: the served database with the collector's rows, Colektra behind Apache, and Mestrio in
// a program folder of its own (started by iniciaMestrio).
class Instalacao {
public:
    Instalacao() {
        conexao = base.connect();
        semeiaBase(conexao);
        escreveIni(modulo.file("Colektra.ini"), "FIREBIRD", base.name());
        settings::Registry maquina(settings::Hive::Machine);
        maquina.writeSecret("Software\\Qorv\\Colektra", "SENHA_PADRAO_BD", base.password());
        maquina.writeSecret(kChaveMestrio, "DS_SENHA", kSenhaRemota);
        maquina.writeSecret(kChaveMestrio, "SENHA_SYSDBA", base.password());
        maquina.writeString(kChaveMestrio, "USUARIO_SYSDBA", "SYSDBA");
        maquina.writeInteger(kChaveMestrio, "ESPERA_INICIO_MS", 0);
        maquina.writeInteger(kChaveMestrio, "ESPERA_FALHA_INICIO_MS", 0);

        apache.start(testColektraOptions(apacheDir.path(), portaColetor, QStringLiteral(QXS_COLEKTRA_DIR),
                                         QStringLiteral(QXS_DEPLOY_SNIPPET), modulo.path()),
                     &erro);
    }
    ~Instalacao() {
        apache.stop();
        paraMestrio();
    }

    // Mestrio from a folder of its own, whose ConexaoServidor.dat names the served database.
    bool iniciaMestrio() {
        const QString programa = mestrioDir.file("programa/Mestrio");
        if (!QFile::exists(programa)) {
            QDir().mkpath(mestrioDir.file("programa"));
            QDir().mkpath(mestrioDir.file("log"));
            QFile::copy(QStringLiteral(QXS_MESTRIO_EXE), programa);
            QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            mestrioDir.write("programa/sextan.ini", (mestrioDir.file("servidor") + "\r\n").toUtf8());
            mestrioDir.write("servidor/ConexaoServidor.dat",
                             "[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + base.name().toUtf8() +
                                 "\r\n[PORTA]=VORTELINK:" + QByteArray::number(portaMestrio) +
                                 "\r\n[DIRLOG]=" + mestrioDir.file("log").toUtf8() +
                                 "/\r\n[PORTA_VERIFICADOR]=0\r\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", QStringLiteral(QXS_COLEKTRA_DIR "/firebird"));
        mestrio.setProcessEnvironment(env);
        mestrio.setProcessChannelMode(QProcess::MergedChannels);
        mestrio.start(programa, {});
        if (!mestrio.waitForStarted(30000)) return false;
        const QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired() && mestrio.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), portaMestrio);
            if (s.waitForConnected(500)) return true;
            QThread::msleep(100);
        }
        return false;
    }
    // What Mestrio wrote: its output and its log.
    std::string saidaMestrio() {
        mestrio.waitForFinished(1000);
        QFile log(mestrioDir.file("log/ServerQxS.log"));
        const QByteArray texto = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return (mestrio.errorString().toUtf8() + "\n" + mestrio.readAll() + texto).toStdString();
    }
    void paraMestrio() {
        if (mestrio.state() == QProcess::NotRunning) return;
        mestrio.terminate();
        if (!mestrio.waitForFinished(30000)) {
            mestrio.kill();
            mestrio.waitForFinished();
        }
    }
    rpc::ClientOptions opcoesMestrio() const {
        rpc::ClientOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = portaMestrio;
        o.user = QStringLiteral("QORV");
        o.password = kSenhaRemota;
        o.connectTimeoutMs = 10000;
        o.callTimeoutMs = 30000;
        o.properties = {{rpc::kClientCurrentUser, QStringLiteral("teste-de-falhas")}};
        return o;
    }

    HttpAnswer posta(const QByteArray &path, const QString &body) const {
        return httpRequest(portaColetor, "POST", kPrefixo + path, body.toUtf8());
    }

    // The Colektra processes of this installation's Apache (found by the module folder it hands them).
    std::vector<qint64> processosColektra() const {
        std::vector<qint64> pids;
        const QByteArray marca = "QXS_MODULE_DIR=" + QFile::encodeName(modulo.path());
        const QString programa = QFileInfo(QStringLiteral(QXS_COLEKTRA_DIR "/Colektra")).canonicalFilePath();
        for (const QString &nome : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numero = false;
            const qint64 pid = nome.toLongLong(&numero);
            if (!numero || QFileInfo("/proc/" + nome + "/exe").canonicalFilePath() != programa) continue;
            QFile environ("/proc/" + nome + "/environ");
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marca))
                pids.push_back(pid);
        }
        return pids;
    }

    schema::testing::ServedTestDatabase base;
    qxs::testing::TempDir modulo;
    qxs::testing::TempDir apacheDir;
    qxs::testing::TempDir mestrioDir;
    quint16 portaColetor = qxs::testing::freePort();
    quint16 portaMestrio = qxs::testing::freePort();
    ApacheHost apache;
    QProcess mestrio;
    db::Connection conexao;
    QString erro;
};

class ColektraNoServidor : public ::testing::Test {
protected:
    std::unique_ptr<Instalacao> inst;

    void SetUp() override {
        inst = std::make_unique<Instalacao>();
        ASSERT_TRUE(inst->erro.isEmpty()) << inst->erro.toStdString();
    }
    void TearDown() override {
        inst->apache.stop();
        const QString log = inst->apache.errorLog();
        for (const char *falha : {"Sanitizer", "runtime error:", "segfault"})
            EXPECT_FALSE(log.contains(falha)) << log.toStdString();
    }
    qint64 linhas() {
        return inst->conexao.query("select count(*) from QXS_LOG where TIPO_SERVICO = 'W'")
            .rows[0][0]
            .toInt();
    }
};

void semTextoDoBanco(const HttpAnswer &r) {
    for (const char *texto : {"truncation", "SQL error", "Dynamic SQL", "arithmetic exception", "key size",
                              "implementation restriction", "conversion error"})
        EXPECT_FALSE(r.body.contains(texto)) << r.body.toStdString();
}

// Values longer than the columns they meet get the answer of a value that matches nothing, with no text of
// the database, and each leaves its call row.
TEST_F(ColektraNoServidor, ValuesLongerThanTheirColumnsMatchNothingAndLeaveTheirRow) {
    const struct {
        const char *what;
        QString referencia;  // a value of the same field that matches nothing
        QString longo;
        QByteArray path;
        std::function<QString(const QString &)> pedido;
    } casos[] = {
        {"DEALER", "99999", "123456", "/WorkshopOrder",
         [](const QString &v) {
             return pedidoXml("WorkshopOrder", "GetOrder", "1", v,
                              "      <PARAM NAME=\"ORDER_NO\" VALUE=\"777\"/>\r\n");
         }},
        {"NAME", "Inexistente", QString(61, QChar(u'n')), "/ShopData",
         [](const QString &v) { return pedidoXml("ShopData", v, "2", "12345"); }},
        {"DTD", "Nothing", QString(101, QChar(u'd')), "/ShopData",
         [](const QString &v) { return pedidoXml(v, "GetStock", "3", "12345"); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.what);
        const HttpAnswer referencia = inst->posta(c.path, c.pedido(c.referencia));
        const qint64 antes = linhas();
        const HttpAnswer longo = inst->posta(c.path, c.pedido(c.longo));
        EXPECT_EQ(longo.status, 200);
        // The same answer, where it echoes the request's value.
        EXPECT_EQ(QString::fromLatin1(longo.body).replace(c.longo, c.referencia),
                  QString::fromLatin1(referencia.body));
        semTextoDoBanco(longo);
        EXPECT_EQ(linhas(), antes + 1);
    }

    // A notification of an unknown conversation is acknowledged and logged; so is one whose id is longer
    // than CONVERSATION_ID, its row carrying the id cut to the column.
    const QString conversa(200, QChar(u'c'));
    const HttpAnswer notificacao =
        inst->posta("/ClaimProcessing", notificacaoXml(conversa, "<REASON>REJEITADO</REASON>\r\n"));
    EXPECT_EQ(notificacao.status, 200);
    EXPECT_TRUE(QString::fromLatin1(notificacao.body).contains(kConfirmacaoAceite))
        << notificacao.body.toStdString();
    semTextoDoBanco(notificacao);
    EXPECT_EQ(
        inst->conexao.query("select count(*) from QXS_LOG where CONVERSATION_ID = ?", {conversa.left(100)})
            .rows[0][0],
        db::Value(qint64(1)));
}

// Each request value at lengths around the engine's limits (an index key, the longest VARCHAR, the longest
// VARCHAR of UTF-8 characters) leaves the request's call row and no text of the database in the answer. A
// value the collector looks up itself gets the answer of a value that matches nothing; a value in a configured
// service's command gets that answer too, or DMS1001E with the short reason (the database's text is in the call
// log).
TEST_F(ColektraNoServidor, LongRequestValuesMatchNothingAndLeaveTheirRow) {
    configuraServico(inst->conexao, "GetStockInformation", common::MontaConfiguracao(documentoEstoqueDoDealer()));
    const QString ordem = "      <PARAM NAME=\"ORDER_NO\" VALUE=\"%1\"/>\r\n";
    const struct {
        const char *what;
        QString referencia;  // a value of the same field that matches nothing
        QByteArray path;
        std::function<QString(const QString &)> pedido;
        bool configurado = false;  // the value goes into a configured service's command
    } casos[] = {
        {"DEALER", "99999", "/ShopData", [](const QString &v) { return pedidoXml("ShopData", "Hidden", "1", v); }},
        {"NAME", "Inexistente", "/ShopData", [](const QString &v) { return pedidoXml("ShopData", v, "3", "12345"); }},
        {"DTD", "Nothing", "/ShopData", [](const QString &v) { return pedidoXml(v, "GetStock", "4", "12345"); }},
        {"ID", "0", "/ShopData", [](const QString &v) { return pedidoXml("ShopData", "Hidden", v, "12345"); }},
        {"ORDER_NO", "0", "/ClaimProcessing", [ordem](const QString &v) {
             return pedidoXml("ClaimProcessing", "NewClaim", "5", "12345", ordem.arg(v));
         }},
        {"CONVERSATION_ID", "conv-nenhuma", "/ClaimProcessing",
         [](const QString &v) { return notificacaoXml(v, "<REASON>REJEITADO</REASON>\r\n"); }},
        {"DEALER in a configured command", "99999", "/ShopData",
         [](const QString &v) { return pedidoEstoque("1", {"P1"}).replace("\"12345\"", "\"" + v + "\""); },
         true},
        {"SPAREPART_NO", "PX", "/ShopData", [](const QString &v) { return pedidoEstoque("2", {"P1", v}); }, true},
    };
    const QString recusado = QStringLiteral("<TEXT LANG=\"pt\">Serviço não acessível-") + kMotivoValorRecusado +
                             QStringLiteral("</TEXT>");
    for (const auto &c : casos) {
        const HttpAnswer referencia = inst->posta(c.path, c.pedido(c.referencia));
        ASSERT_EQ(referencia.status, 200) << c.what;
        for (const int tamanho : {4095, 4096, 8191, 8192, 32765, 32766, 100000}) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(tamanho));
            const QString longo(tamanho, QChar(u'7'));
            const qint64 antes = linhas();
            const HttpAnswer r = inst->posta(c.path, c.pedido(longo));
            EXPECT_EQ(r.status, 200);
            const QString resposta = QString::fromLatin1(r.body);
            EXPECT_TRUE(xml::isWellFormed(resposta)) << r.body.left(2000).toStdString();
            const bool comoReferencia =
                QString(resposta).replace(longo, c.referencia) == QString::fromLatin1(referencia.body);
            if (c.configurado && !comoReferencia)
                EXPECT_TRUE(resposta.contains(recusado)) << r.body.left(2000).toStdString();
            else
                EXPECT_TRUE(comoReferencia) << r.body.left(3000).toStdString();
            semTextoDoBanco(r);
            EXPECT_EQ(linhas(), antes + 1);
        }
    }
    QFile log(inst->modulo.file(kArquivoLogChamada));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(kMotivoValorRecusado + " (ShopData GetStockInformation): "));
}

TEST_F(ColektraNoServidor, TraceIsNotAnswered) {
    EXPECT_EQ(httpRequest(inst->portaColetor, "TRACE", kPrefixo + "/ShopData").status, 405);
    EXPECT_EQ(httpRequest(inst->portaColetor, "TRACE", "/").status, 405);
}

// What one run of the load saw.
struct Carga {
    std::mutex mutex;
    std::map<qint64, int> respostas;  // request id -> HTTP status (0: no answer)
    std::atomic<int> chamadasMestrio{0};
};

// 4 clients post logged requests, and 2 clients work through Mestrio, until the time is up.
void carrega(Instalacao &inst, Carga &carga, std::chrono::seconds duracao,
             const std::atomic<bool> &mestrioVivo) {
    const auto fim = std::chrono::steady_clock::now() + duracao;
    std::atomic<qint64> proximo{1000};
    std::vector<std::thread> clientes;
    for (int c = 0; c < 4; ++c)
        clientes.emplace_back([&, c] {
            for (int i = 0; std::chrono::steady_clock::now() < fim; ++i) {
                const qint64 id = proximo++;
                const Tipo &t = kTipos[(c + i) % std::size(kTipos)];
                const HttpAnswer r =
                    inst.posta(t.path, pedidoXml(t.dtd, t.name, QString::number(id), "12345"));
                std::lock_guard trava(carga.mutex);
                carga.respostas[id] = r.status;
            }
        });
    for (int c = 0; c < 2; ++c)
        clientes.emplace_back([&] {
            while (std::chrono::steady_clock::now() < fim) {
                if (!mestrioVivo) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                try {
                    rpc::Client cliente;
                    cliente.open(inst.opcoesMestrio());
                    cliente.call("TdmConexaoMestrio.ConectaBanco", {true});
                    while (std::chrono::steady_clock::now() < fim) {
                        cliente.call("TdmConexaoMestrio.ExecutaSQLInteger",
                                     {QStringLiteral("select count(*) from QXS_LOG")});
                        cliente.call(
                            "TdmConexaoMestrio.ExecutaDML",
                            {QStringLiteral("update ZKB_PARAMETRO set EMPRESA = 1 where NUMERO_DN = '12345'"),
                             false});
                        ++carga.chamadasMestrio;
                    }
                } catch (const std::exception &) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
    for (std::thread &t : clientes) t.join();
}

// Every request answered 200 has its call row, and the rows are found through each index of QXS_LOG.
void nadaPerdido(Instalacao &inst, Carga &carga) {
    std::set<qint64> comLinha;
    for (const auto &linha : inst.conexao
                                 .query("select ID_COMANDO from QXS_LOG where TIPO_SERVICO = 'W' "
                                        "and ID_COMANDO is not null plan (QXS_LOG natural)")
                                 .rows)
        comLinha.insert(linha[0].toInt());
    int respondidas = 0;
    for (const auto &[id, status] : carga.respostas) {
        if (status != 200) continue;
        ++respondidas;
        EXPECT_TRUE(comLinha.count(id)) << "request " << id << " answered 200 without its QXS_LOG row";
    }
    EXPECT_GT(respondidas, 100);

    const struct {
        const char *indice, *condicao;
    } indices[] = {
        {"IX_QXS_LOG_ID_COMANDO", "ID_COMANDO >= -9223372036854775807"},
        {"IX_QXS_LOG_DATA_HORA", "DATA_HORA >= timestamp '1900-01-01 00:00'"},
        {"IX_QXS_LOG_CONVERSATION_ID", "CONVERSATION_ID >= ''"},
    };
    for (const auto &i : indices) {
        const auto conta = [&](const QString &plano) {
            return inst.conexao
                .query(
                    QString("select count(*) from QXS_LOG where %1 plan (QXS_LOG %2)").arg(i.condicao, plano))
                .rows[0][0]
                .toInt();
        };
        EXPECT_EQ(conta(QString("index (%1)").arg(i.indice)), conta("natural")) << i.indice;
    }
}

// The next request of every kind is answered within seconds.
void respondeDeNovo(Instalacao &inst) {
    for (const Tipo &t : kTipos) {
        int status = 0;
        const QDeadlineTimer prazo(15000);
        while (status != 200 && !prazo.hasExpired()) {
            status = inst.posta(t.path, pedidoXml(t.dtd, t.name, "1", "12345")).status;
            if (status != 200) QThread::msleep(200);
        }
        EXPECT_EQ(status, 200) << t.dtd << " " << t.name;
    }
    EXPECT_EQ(inst.posta("/ShopData", pedidoXml("ShopData", "AliveTest", "1", "12345")).status, 200);
}

// What one of the engine's tools prints when run as SYSDBA on the installation's database.
QString ferramenta(Instalacao &inst, const QString &programa, const QStringList &argumentos) {
    QProcess processo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", inst.base.password());
    env.insert("FIREBIRD", QStringLiteral(QXS_COLEKTRA_DIR "/firebird"));
    processo.setProcessEnvironment(env);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    EXPECT_TRUE(processo.waitForFinished(120000)) << programa.toStdString();
    EXPECT_EQ(processo.exitCode(), 0) << programa.toStdString();
    return QString::fromLocal8Bit(processo.readAll());
}

// The tables in which the server's online validation, which names each table it walks, finds back versions
// that no record leads to.
QStringList tabelasComVersoesOrfas(Instalacao &inst) {
    const QString saida =
        ferramenta(inst, QStringLiteral(QXS_FBSVCMGR),
                   {QStringLiteral("127.0.0.1/%1:service_mgr").arg(inst.base.server().port()),
                    "action_validate", "dbname", inst.base.path()});
    static const QRegularExpression tabela(R"(Relation \d+ \((\w+)\))");
    QString atual;
    QStringList tabelas;
    for (const QString &linha : saida.split('\n')) {
        if (const QRegularExpressionMatch m = tabela.match(linha); m.hasMatch()) atual = m.captured(1);
        if (linha.contains(QLatin1String("orphan backversions"))) tabelas << atual;
    }
    EXPECT_FALSE(tabelas.isEmpty()) << saida.toStdString();
    return tabelas;
}

// The database validates clean through the server once nothing else holds it. After Mestrio was killed one
// finding is the engine's and no loss: its two clients' sessions update the same ZKB_PARAMETRO row, and the
// server's clean-up of the killed sessions' updates can leave an old version of that row that no record leads
// to (an orphan back version, space only, given back by a backup and restore). gfix counts it among the
// "record level warnings" (the engine's only warning of that level) without naming the table; the online
// validation names it, and the warning passes in ZKB_PARAMETRO alone.
void validaBanco(Instalacao &inst, bool mestrioMorto = false) {
    inst.apache.stop();
    inst.paraMestrio();
    inst.conexao.close();
    const QString saida = ferramenta(inst, QStringLiteral(QXS_GFIX), {"-v", "-full", inst.base.name()});
    static const QRegularExpression soVersoesOrfas(
        R"(^\s*Summary of validation errors\s+Number of record level warnings\s*:\s*\d+\s*$)");
    if (mestrioMorto && soVersoesOrfas.match(saida).hasMatch()) {
        for (const QString &tabela : tabelasComVersoesOrfas(inst))
            EXPECT_EQ(tabela, QStringLiteral("ZKB_PARAMETRO")) << saida.toStdString();
        return;
    }
    EXPECT_TRUE(saida.trimmed().isEmpty()) << saida.toStdString();
}

TEST_F(ColektraNoServidor, TheSameLoadWithoutKillsLosesNothing) {
    ASSERT_TRUE(inst->iniciaMestrio()) << inst->saidaMestrio();
    Carga carga;
    const std::atomic<bool> mestrioVivo{true};
    carrega(*inst, carga, std::chrono::seconds(20), mestrioVivo);
    for (const auto &[id, status] : carga.respostas) EXPECT_EQ(status, 200) << "request " << id;
    EXPECT_GT(carga.chamadasMestrio.load(), 10);
    nadaPerdido(*inst, carga);
    validaBanco(*inst);
}

// Busy Colektra processes killed several times and Mestrio killed once, under load: nothing answered 200
// is lost, the indexes hold every row, the next requests are served, a restarted Mestrio serves again and
// the database validates clean.
TEST_F(ColektraNoServidor, KilledProcessesUnderLoadLoseNothing) {
    ASSERT_TRUE(inst->iniciaMestrio()) << inst->saidaMestrio();
    Carga carga;
    std::atomic<bool> mestrioVivo{true};
    int mortos = 0;
    std::thread carregador([&] { carrega(*inst, carga, std::chrono::seconds(20), mestrioVivo); });
    for (int rodada = 1; rodada <= 6; ++rodada) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        for (const qint64 pid : inst->processosColektra()) mortos += ::kill(pid_t(pid), SIGKILL) == 0;
        if (rodada == 3) {
            mestrioVivo = false;
            ::kill(pid_t(inst->mestrio.processId()), SIGKILL);
        }
    }
    carregador.join();
    inst->mestrio.waitForFinished(10000);
    EXPECT_GT(mortos, 3);
    EXPECT_GT(carga.chamadasMestrio.load(), 0);

    nadaPerdido(*inst, carga);
    respondeDeNovo(*inst);

    ASSERT_TRUE(inst->iniciaMestrio()) << inst->saidaMestrio();
    rpc::Client cliente;
    cliente.open(inst->opcoesMestrio());
    EXPECT_TRUE(cliente.call("TdmConexaoMestrio.ConectaBanco", {true}).result->toBool());
    EXPECT_GT(
        cliente.call("TdmConexaoMestrio.ExecutaSQLInteger", {QStringLiteral("select count(*) from QXS_LOG")})
            .result->toInteger(),
        100);
    cliente.close();
    validaBanco(*inst, true);
}

// The database server killed: every service path answers a short text that names no host, path or login
// (the call log has the whole text); once the server is back the requests are served again.
TEST_F(ColektraNoServidor, AnUnreachableDatabaseIsNotDescribedToTheCaller) {
    ASSERT_EQ(inst->posta("/ShopData", pedidoXml("ShopData", "Hidden", "1", "12345")).status, 200);
    inst->base.server().kill();
    for (const char *path : {"/ShopData", "/WorkshopOrder", "/ClaimProcessing"}) {
        SCOPED_TRACE(path);
        const HttpAnswer r = inst->posta(path, pedidoXml("ShopData", "Hidden", "2", "12345"));
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(QString::fromLatin1(r.body), QStringLiteral("Banco de dados não acessível."));
    }
    inst->base.server().start();
    QFile log(inst->modulo.file(kArquivoLogChamada));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Action] Tipo Banco:FIREBIRD - Banco:" + inst->base.name().toUtf8()));
    respondeDeNovo(*inst);
}

// The database server killed and started again several times under load: a connection that drops between a
// request's answer and its call row keeps the row in the module's spool, and the next requests write it, so
// every request answered 200 has its row exactly once.
TEST_F(ColektraNoServidor, ADatabaseServerKilledUnderLoadLosesNoAnsweredRow) {
    Carga carga;
    const std::atomic<bool> semMestrio{false};
    std::thread carregador([&] { carrega(*inst, carga, std::chrono::seconds(24), semMestrio); });
    for (int rodada = 0; rodada < 6; ++rodada) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        inst->base.server().kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        inst->base.server().start();
    }
    carregador.join();
    inst->conexao = inst->base.connect();
    respondeDeNovo(*inst);

    EXPECT_TRUE(FilaLogChamada(inst->modulo.file(kArquivoFilaLogChamada)).vazia());
    nadaPerdido(*inst, carga);
    const db::ResultSet repetidas = inst->conexao.query(
        "select ID_COMANDO, count(*) from QXS_LOG where TIPO_SERVICO = 'W' and ID_COMANDO >= 1000 "
        "group by ID_COMANDO having count(*) > 1");
    EXPECT_TRUE(repetidas.rows.empty()) << "request " << repetidas.rows.at(0).at(0).toInt() << " has "
                                        << repetidas.rows.at(0).at(1).toInt() << " rows";
}

}  // namespace
}  // namespace qxs::collector
