/*
 * Builds a temporary installation, with settings, database and connection file, and runs the
 * application server over it on a separate thread. The constructor prepares everything the server
 * reads before starting it, and returns only once the start has succeeded. The destructor undoes
 * this in reverse, stopping the server on its own thread before ending that thread.
 */
#include "servidor_bench.h"

#include <QFile>
#include <QMetaObject>
#include <cstdlib>
#include <stdexcept>

#include "schema/system_database.h"
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "settings/registry.h"

namespace qxs::bench {

ServidorBench::ServidorBench(const QString &senhaRemota, Banco banco) {
    // Set before the registry is opened, so that the values written below land in the temporary
    // folder.
    for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"})
        setenv(nome, QFile::encodeName(pasta_.path() + "/" + nome).constData(), 1);
    qxs::settings::Registry r(qxs::settings::Hive::Machine);
    if (banco == Banco::Servidor) {
        firebird_ = std::make_unique<qxs::db::testing::FirebirdServer>(pasta_.path() + "/firebird");
        qxs::schema::createSystemDatabase(firebird_->dataFolder() + "/qxs.fdb");
        parametros_ = firebird_->params("qxs.fdb");
        r.writeString(qxs::server::kChaveMestrio, qxs::server::kValorUsuarioSysdba, "SYSDBA");
        r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaSysdba, firebird_->password());
    } else {
        parametros_ = {"FIREBIRD", "", pasta_.path() + "/qxs.fdb", "SYSDBA", ""};
        qxs::schema::createSystemDatabase(parametros_.database);
    }
    r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaRemota, senhaRemota);
    r.writeInteger(qxs::server::kChaveMestrio, qxs::server::kValorEsperaInicio, 0);
    QFile dat(pasta_.path() + "/" + qxs::server::kArquivoConexao);
    if (!dat.open(QIODevice::WriteOnly)) throw std::runtime_error("ConexaoServidor.dat");
    dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + parametros_.database.toUtf8() +
              "\r\n[PORTA]=VORTELINK:0\r\n[DIRLOG]=" + pasta_.path().toUtf8() + "/\r\n");
    // Flushes the buffered text to disk before the service is given the folder.
    dat.close();
    host_ = std::make_unique<qxs::server::TMestrioService>(pasta_.path());
    contexto_ = new QObject;
    contexto_->moveToThread(&thread_);
    thread_.start();
    bool iniciou = false;
    // Blocks until the lambda has run on thread_, which makes capturing the local iniciou by
    // reference valid.
    QMetaObject::invokeMethod(
        contexto_, [&] { iniciou = host_->start(); }, Qt::BlockingQueuedConnection);
    if (!iniciou) throw std::runtime_error("Mestrio did not start");
}

ServidorBench::~ServidorBench() {
    // Must come before quit(): the queued lambda needs the thread's event loop still running.
    QMetaObject::invokeMethod(
        contexto_,
        [this] {
            host_->stop();
            host_.reset();
            delete contexto_;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

}  // namespace qxs::bench
