#pragma once

// The application server Mestrio in a benchmark's process: on a thread with an event loop, over a fresh
// embedded database in a temporary folder that also holds the settings, state and drive roots.

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "db/connection.h"
#include "server/mestrio_service.h"

namespace qxs::bench {

class ServidorBench {
public:
    // The remote-call pair's password of the server.
    explicit ServidorBench(const QString &senhaRemota);
    ~ServidorBench();
    ServidorBench(const ServidorBench &) = delete;
    ServidorBench &operator=(const ServidorBench &) = delete;

    quint16 porta() const { return host_->porta(); }
    qxs::db::ConnectionParams parametros() const { return {"FIREBIRD", "", banco_, "SYSDBA", ""}; }
    QString pasta() const { return pasta_.path(); }

private:
    QTemporaryDir pasta_;
    QString banco_;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<qxs::server::TMestrioService> host_;
};

}  // namespace qxs::bench
