/*
 * Runs a Firebird server as a child process. The constructor makes the data folder and a random
 * password, and start() writes the configuration, launches the program and polls the port until a
 * connection is accepted. The password lasts as long as the object, and start() first tries the
 * port it already had, so names and parameters handed out before a stop usually hold after it.
 */
#include "db_server_testing/firebird_server.h"

#include "db/firebird.h"
#include "db/firebird_server.h"
#include "testsupport/free_port.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace qxs::db::testing {

namespace {

QString randomPassword() {
    QString password;
    for (int i = 0; i < 24; ++i) password += QChar('a' + QRandomGenerator::system()->bounded(26));
    return password;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

}  // namespace

FirebirdServer::FirebirdServer(const QString &folder)
    : folder_(QDir(folder).absolutePath() + "/server"),
      dataFolder_(QDir(folder).absolutePath() + "/data"),
      password_(randomPassword()) {
    if (!QDir().mkpath(dataFolder_)) throw std::runtime_error("cannot create " + dataFolder_.toStdString());
    start();
}

FirebirdServer::~FirebirdServer() {
    stop();
}

void FirebirdServer::start() {
    // The free port may be taken before the server binds it: a server that ends at once tries another.
    QString output;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The first try of a restart keeps the earlier port; only a failed try moves to a new one.
        if (port_ == 0 || attempt > 0) port_ = qxs::testing::freePort();
        prepareFirebirdServer({folder_, port_, dataFolder_}, password_);
        process_.setProcessEnvironment(firebirdServerEnvironment(folder_));
        // Merged so that the exception below also carries what the server wrote to its error
        // stream.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(firebirdServerProgram(), {});
        if (!process_.waitForStarted(30000))
            throw std::runtime_error("cannot start the Firebird server: " +
                                     process_.errorString().toStdString());
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            if (accepts(port_)) return;
            QThread::msleep(50);
        }
        output = QString::fromUtf8(process_.readAll());
        // A process still counted as running has used up its 30 s, and trying further ports would
        // repeat that wait.
        if (process_.state() == QProcess::Running) break;
    }
    // A throw out of the constructor skips the destructor, so the process is ended here first.
    stop();
    throw std::runtime_error("the Firebird server does not accept connections on 127.0.0.1:" +
                             std::to_string(port_) + ": " + output.toStdString());
}

void FirebirdServer::stop() {
    // Also guards the signal below: the process id is 0 when nothing runs, and kill(0, ...) would
    // signal the caller's whole process group.
    if (process_.state() == QProcess::NotRunning) return;
    // The server ends at once on SIGINT (on SIGTERM it often waits 10 to 30 s); one that has not ended in
    // 10 s is killed, which its careful writes survive.
    ::kill(pid_t(process_.processId()), SIGINT);
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void FirebirdServer::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // Waits for the end, so that running() is false on return and start() can follow.
    process_.waitForFinished(10000);
}

QString FirebirdServer::database(const QString &fileName) const {
    return firebirdServerDatabase(port_, dataFolder_ + "/" + fileName);
}

ConnectionParams FirebirdServer::params(const QString &fileName) const {
    return {"FIREBIRD", "", database(fileName), "SYSDBA", password_};
}

QString FirebirdServer::createDatabase(const QString &fileName) const {
    const QString name = database(fileName);
    createFirebirdDatabase(name, "SYSDBA", password_);
    return name;
}

}  // namespace qxs::db::testing
