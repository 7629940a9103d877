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

ServidorBench::ServidorBench(const QString &senhaRemota) {
    for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"})
        setenv(nome, QFile::encodeName(pasta_.path() + "/" + nome).constData(), 1);
    banco_ = pasta_.path() + "/qxs.fdb";
    qxs::schema::createSystemDatabase(banco_);
    qxs::settings::Registry r(qxs::settings::Hive::Machine);
    r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaRemota, senhaRemota);
    r.writeInteger(qxs::server::kChaveMestrio, qxs::server::kValorEsperaInicio, 0);
    QFile dat(pasta_.path() + "/" + qxs::server::kArquivoConexao);
    if (!dat.open(QIODevice::WriteOnly)) throw std::runtime_error("ConexaoServidor.dat");
    dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco_.toUtf8() +
              "\r\n[PORTA]=VORTELINK:0\r\n[DIRLOG]=" + pasta_.path().toUtf8() + "/\r\n");
    dat.close();
    host_ = std::make_unique<qxs::server::TMestrioService>(pasta_.path());
    contexto_ = new QObject;
    contexto_->moveToThread(&thread_);
    thread_.start();
    bool iniciou = false;
    QMetaObject::invokeMethod(
        contexto_, [&] { iniciou = host_->start(); }, Qt::BlockingQueuedConnection);
    if (!iniciou) throw std::runtime_error("Mestrio did not start");
}

ServidorBench::~ServidorBench() {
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
