#pragma once

#include "db/connection.h"

#include <QProcess>
#include <QString>

// A private Firebird server for a test that runs two or more processes on one database: started on a free
// port of 127.0.0.1 in a folder of the test's, serving the database files of that folder's "data" folder
// with a random SYSDBA password, and stopped when the object goes. Also used by the benchmarks.
namespace qxs::db::testing {

class FirebirdServer {
public:
    // Prepares `folder` (created when missing) and starts the server; throws std::runtime_error with the
    // reason and the server's output when it does not accept connections within 30 s.
    explicit FirebirdServer(const QString &folder);
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    quint16 port() const { return port_; }
    const QString &password() const { return password_; }
    // The folder whose database files the server serves.
    const QString &dataFolder() const { return dataFolder_; }
    // How clients name a file of the data folder: "127.0.0.1/<port>:<data folder>/<fileName>".
    QString database(const QString &fileName) const;
    // Connection parameters for that file as SYSDBA.
    ConnectionParams params(const QString &fileName) const;
    // Creates an empty database of that name through the server; returns its name for clients.
    QString createDatabase(const QString &fileName) const;

    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Stops the server (SIGINT, then SIGKILL after 10 s); running again after start().
    void stop();
    // Ends the server at once (SIGKILL), as a crash would; running again after start().
    void kill();
    void start();

private:
    QString folder_;
    QString dataFolder_;
    QString password_;
    quint16 port_ = 0;
    QProcess process_;
};

}  // namespace qxs::db::testing
