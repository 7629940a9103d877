/*
 * Runs a real TMestrioService on its own thread for the tests, on a free port with its files in a
 * test folder. inicia writes the registry values and connection file before the host exists, then
 * starts it through noHost, the way by which tests reach the host from their own thread. The
 * destructor undoes this in reverse. ClienteConexao calls the server as a client would, and espera
 * polls for results that arrive later.
 */
#include "mestrio_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include "server/catalogue.h"
#include "server/server_secrets.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace qxs::server::testing {

void gravaSegredosDeTeste() {
    settings::Registry r(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    r.writeSecret(chave, kValorSenhaRemota, kSenhaRemota);
    r.writeInteger(chave, kValorEsperaInicio, 0);
    r.writeInteger(chave, kValorEsperaFalha, 0);
}

QByteArray arquivoConexao(const QString &banco, quint16 porta, const QString &pastaLog,
                          const QByteArray &extra) {
    return "// servidor de teste\r\n[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco.toUtf8() +
           "\r\n[PORTA]=VORTELINK:" + QByteArray::number(porta) + "\r\n[DIRLOG]=" + pastaLog.toUtf8() +
           "/\r\n" + extra;
}

ServidorMestrio::ServidorMestrio(std::optional<QByteArray> dat) {
    inicia(std::move(dat), {});
}

ServidorMestrio::ServidorMestrio(const OpcoesServidor &opcoes) {
    inicia(std::nullopt, opcoes);
}

void ServidorMestrio::inicia(std::optional<QByteArray> dat, const OpcoesServidor &opcoes) {
    gravaSegredosDeTeste();
    porta_ = qxs::testing::freePort();
    QDir().mkpath(pasta_.file("log"));
    // No value means the default file; a value that is present but empty means that no connection
    // file is written at all.
    if (!dat)
        dat = arquivoConexao(opcoes.banco.isEmpty() ? banco_.path() : opcoes.banco, porta_, pasta_.file("log"),
                             opcoes.extra);
    if (!dat->isEmpty()) pasta_.write(kArquivoConexao, *dat);
    host_ = std::make_unique<TMestrioService>(pasta_.path());
    // Runs on the test's thread before the host starts, so changed settings are in place for the
    // start.
    if (opcoes.antesDoInicio) opcoes.antesDoInicio(*host_);
    thread_.start();
    contexto_ = new QObject;
    // Functions invoked on this object run in the thread it belongs to, which is what noHost
    // relies on.
    contexto_->moveToThread(&thread_);
    noHost([this] { iniciou_ = host_->start(); });
}

ServidorMestrio::~ServidorMestrio() {
    noHost([this] {
        host_->stop();
        host_.reset();
    });
    // The object is deleted in its own thread, and before quit, because a blocking call needs the
    // event loop still running.
    QMetaObject::invokeMethod(
        contexto_, [this] { delete contexto_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// Returns only when the task is done, so the task may capture locals by reference. A call from the
// host's thread itself would deadlock.
void ServidorMestrio::noHost(const std::function<void()> &tarefa) {
    QMetaObject::invokeMethod(contexto_, tarefa, Qt::BlockingQueuedConnection);
}

QString ServidorMestrio::log() const {
    QFile arquivo(QDir(pasta_.file("log")).filePath(kArquivoLog));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

rpc::ClientOptions ServidorMestrio::opcoesCliente(const QString &programa, const QString &senha) const {
    rpc::ClientOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = porta_;
    o.user = QStringLiteral("QORV");
    o.password = senha;
    o.connectTimeoutMs = 10000;
    o.callTimeoutMs = 30000;
    // The values derive from the program name, so a test can tell clients apart; the last number
    // of the IP is the name's length, 7 for a name of seven letters.
    o.properties = {{rpc::kClientCurrentUser, programa},
                    {rpc::kClientComputer, "maquina-" + programa},
                    {rpc::kClientIp, "10.1.1." + QString::number(programa.size())},
                    {rpc::kClientConnectTime, "17/12/2026 10:00:00"},
                    {rpc::kClientBuildDate, "compilado " + programa}};
    return o;
}

ClienteConexao::ClienteConexao(const rpc::ClientOptions &opcoes) {
    cliente_.open(opcoes);
}

QCborValue ClienteConexao::chama(const QString &metodo, const QCborArray &argumentos) {
    rpc::MethodCall chamada(cliente_, catalogoMestrio(), kClasseConexao + u'.' + metodo);
    for (qsizetype i = 0; i < argumentos.size(); ++i) chamada.set(int(i), argumentos[i]);
    chamada.execute();
    // A method without a result gives an undefined value instead of reading one.
    return chamada.spec().result ? chamada.result() : QCborValue();
}

// Sends the program name alone and leaves the timeouts at their defaults, unlike opcoesCliente.
rpc::ClientOptions opcoesDoPrograma(quint16 porta, const QString &programa) {
    rpc::ClientOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = porta;
    o.user = QStringLiteral("QORV");
    o.password = kSenhaRemota;
    o.properties = {{rpc::kClientCurrentUser, programa}};
    return o;
}

// The condition is checked before the time, so one that already holds succeeds even with a limit
// of 0. A slow condition can overrun the limit, as time is only looked at between checks.
bool espera(const std::function<bool()> &condicao, int limiteMs) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs) return false;
        QThread::msleep(10);
    }
    return true;
}

}  // namespace qxs::server::testing
