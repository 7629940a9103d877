#pragma once

// The application server Mestrio in a benchmark's process: on a thread with an event loop, over a fresh
// database in a temporary folder that also holds the settings, state and drive roots: embedded, or in the
// data folder of a private Firebird server that the server and the benchmark's own connections reach on
// loopback.

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "db/connection.h"
#include "db_server_testing/firebird_server.h"
#include "server/mestrio_service.h"

namespace qxs::bench {

class ServidorBench {
public:
    enum class Banco { Embutido, Servidor };
    // The remote-call pair's password of the server.
    explicit ServidorBench(const QString &senhaRemota, Banco banco = Banco::Embutido);
    ~ServidorBench();
    ServidorBench(const ServidorBench &) = delete;
    ServidorBench &operator=(const ServidorBench &) = delete;

    quint16 porta() const { return host_->porta(); }
    const qxs::db::ConnectionParams &parametros() const { return parametros_; }
    QString pasta() const { return pasta_.path(); }

private:
    QTemporaryDir pasta_;
    std::unique_ptr<qxs::db::testing::FirebirdServer> firebird_;
    qxs::db::ConnectionParams parametros_;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<qxs::server::TMestrioService> host_;
};

}  // namespace qxs::bench
