// Memory of the application server over time: the real Mestrio program, on a database of a private
// Firebird server (or, with --embedded, alone on an embedded database), serves 20 cycles of 256 clients that connect at once, open their database connection, run one query and
// disconnect. After each cycle, once the server has ended every session, the program prints the server's
// resident memory (VmRSS) and the calls that failed, each with its cause. Run by scripts/soak-mestrio;
// never part of the test run. Arguments: [--embedded] [cycles] [clients].
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db_server_testing/firebird_server.h"
#include "rpc/client.h"
#include "schema/system_database.h"
#include "server/catalogue.h"
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace {

const QString kSenha = QStringLiteral("soak-mestrio");

// A value of /proc/<pid>/status ("VmRSS", in kB; "Threads"), -1 when it cannot be read.
long statusValue(qint64 pid, const char *name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

struct Falhas {
    std::mutex guard;
    std::map<QString, int> porCausa;
    void registra(const QString &causa) {
        const std::lock_guard lock(guard);
        ++porCausa[causa];
    }
};

void cliente(quint16 porta, Falhas &falhas) {
    try {
        qxs::rpc::Client rpc;
        qxs::rpc::ClientOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = porta;
        o.user = QStringLiteral("QORV");
        o.password = kSenha;
        rpc.open(o);
        qxs::rpc::MethodCall conecta(rpc, qxs::server::catalogoMestrio(), "TdmConexaoMestrio.ConectaBanco");
        conecta.set(0, true);
        conecta.execute();
        if (!conecta.result().toBool()) throw std::runtime_error("ConectaBanco answered false");
        qxs::rpc::MethodCall consulta(rpc, qxs::server::catalogoMestrio(),
                                      "TdmConexaoMestrio.ExecutaSQLInteger");
        consulta.set(0, QStringLiteral("select count(*) from GER_DBVERSAO"));
        consulta.execute();
        if (consulta.result().toInteger() != 1) throw std::runtime_error("unexpected answer");
        rpc.close();
    } catch (const std::exception &erro) {
        falhas.registra(QString::fromUtf8(erro.what()));
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    const bool embutido = argumentos.removeAll(QStringLiteral("--embedded")) > 0;
    const int ciclos = argumentos.size() > 0 ? argumentos[0].toInt() : 20;
    const int clientes = argumentos.size() > 1 ? argumentos[1].toInt() : 256;
    QTemporaryDir pasta;
    for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"})
        qputenv(nome, QFile::encodeName(pasta.path() + "/" + nome));
    const QString bin = QCoreApplication::applicationDirPath();
    qputenv("FIREBIRD", QFile::encodeName(bin + "/firebird"));
    std::unique_ptr<qxs::db::testing::FirebirdServer> firebird;
    QString banco = pasta.path() + "/qxs.fdb";
    if (!embutido) {
        firebird = std::make_unique<qxs::db::testing::FirebirdServer>(pasta.path() + "/firebird");
        banco = firebird->dataFolder() + "/qxs.fdb";
    }
    // Made by this process alone before the server opens it.
    qxs::schema::createSystemDatabase(banco);
    qxs::settings::Registry r(qxs::settings::Hive::Machine);
    if (firebird) {
        r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaSysdba, firebird->password());
        banco = firebird->database("qxs.fdb");
    }
    r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaRemota, kSenha);
    r.writeInteger(qxs::server::kChaveMestrio, qxs::server::kValorEsperaInicio, 0);

    // The program in a folder of its own, whose sextan.ini is missing: it reads ConexaoServidor.dat there.
    const QString programa = pasta.path() + "/Mestrio";
    if (!QFile::copy(bin + "/Mestrio", programa)) throw std::runtime_error("no Mestrio beside this program");
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const quint16 porta = qxs::testing::freePort();
    QFile dat(pasta.path() + "/" + qxs::server::kArquivoConexao);
    if (!dat.open(QIODevice::WriteOnly)) throw std::runtime_error("ConexaoServidor.dat");
    dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco.toUtf8() + "\r\n[PORTA]=VORTELINK:" +
              QByteArray::number(porta) + "\r\n[DIRLOG]=" + pasta.path().toUtf8() + "/\r\n");
    dat.close();

    QProcess servidor;
    servidor.setProcessChannelMode(QProcess::ForwardedChannels);
    servidor.start(programa, {});
    if (!servidor.waitForStarted()) throw std::runtime_error("Mestrio did not start");
    for (int i = 0;; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), porta);
        if (s.waitForConnected(200)) break;
        if (i > 150) throw std::runtime_error("Mestrio does not listen");
        QThread::msleep(100);
    }

    const qint64 pid = servidor.processId();
    const long threadsOcioso = statusValue(pid, "Threads");
    std::printf("Mestrio on %s\n", embutido ? "an embedded database" : "a private Firebird server");
    std::printf("cycle  clients  failed  threads left  VmRSS (MB)\n");
    std::printf("start  -        -       -             %.1f\n", statusValue(pid, "VmRSS") / 1024.0);
    int falhasTotais = 0;
    for (int ciclo = 1; ciclo <= ciclos; ++ciclo) {
        Falhas falhas;
        std::vector<std::thread> threads;
        for (int i = 0; i < clientes; ++i) threads.emplace_back(cliente, porta, std::ref(falhas));
        for (auto &t : threads) t.join();
        // Each session has a thread of its own, which ends once its client has gone: wait for the last.
        long sobra = statusValue(pid, "Threads") - threadsOcioso;
        for (int i = 0; i < 100 && sobra > 0; ++i, sobra = statusValue(pid, "Threads") - threadsOcioso)
            QThread::msleep(100);
        int falhou = 0;
        for (const auto &[causa, n] : falhas.porCausa) falhou += n;
        falhasTotais += falhou;
        std::printf("%-6d %-8d %-7d %-13ld %.1f\n", ciclo, clientes, falhou, sobra,
                    statusValue(pid, "VmRSS") / 1024.0);
        for (const auto &[causa, n] : falhas.porCausa) std::printf("       %d × %s\n", n, qPrintable(causa));
        std::fflush(stdout);
    }
    servidor.terminate();
    servidor.waitForFinished(30000);
    return falhasTotais == 0 ? 0 : 1;
}
