#pragma once

// A server with the two server classes' providers over a fresh test database, running on a thread of its
// own on 127.0.0.1 so that tests can block in clients, and a connected client.

#include <QStringList>
#include <QThread>
#include <memory>
#include <mutex>

#include "dataset/client_data_set.h"
#include "db/connection.h"
#include "rpc/client.h"
#include "rpc/server.h"
#include "schema_testing/test_database.h"

namespace qxs::dataset::testing {

// Statements that the server's connections ran, in order.
class StatementLog {
public:
    void add(const QString &sql);
    QStringList take();  // and forget them

private:
    std::mutex mutex_;
    QStringList statements_;
};

class RemoteFixture {
public:
    RemoteFixture();
    ~RemoteFixture();

    schema::testing::TestDatabase &database() { return database_; }
    db::Connection &direct() { return direct_; }  // another connection of the test itself
    rpc::Client &client() { return client_; }
    const rpc::Catalogue &catalogue() const;
    StatementLog &log() { return *log_; }
    quint16 port() const { return port_; }

    // A set bound to a provider of the class.
    void bind(ClientDataSet &set, const QString &className, const QString &provider);
    // The detached read of the client module: the query's packet through dspConsulta into a new set.
    std::unique_ptr<ClientDataSet> retornaDataset(const QString &sql);
    // The client module's ApplyUpdatesMem: no changes, no call; true merges the log.
    bool applyUpdatesMem(ClientDataSet &set, const QString &table, int maxErrors);
    QString lastError();

private:
    schema::testing::TestDatabase database_;
    db::Connection direct_;
    std::shared_ptr<StatementLog> log_;
    QThread thread_;
    QObject *context_ = nullptr;
    std::unique_ptr<rpc::Server> server_;
    quint16 port_ = 0;
    rpc::Client client_;
};

}  // namespace qxs::dataset::testing
