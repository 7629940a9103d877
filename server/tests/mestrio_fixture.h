#pragma once

// The application server in this process on a thread of its own (its transport's listener needs an event
// loop), with a program folder holding ConexaoServidor.dat for a fresh embedded database, and clients that
// call it over 127.0.0.1.

#include <QCborArray>
#include <QCborValue>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

#include "rpc/client.h"
#include "schema_testing/test_database.h"
#include "server/mestrio_service.h"
#include "testsupport/temp_dir.h"

namespace qxs::server::testing {

inline const QString kSenhaRemota = QStringLiteral("par-de-teste-7f3a");

// Writes the server's settings for tests: the remote-call pair and no pauses at start.
void gravaSegredosDeTeste();

// The lines of ConexaoServidor.dat for the database and port, the log in the folder's "log/".
QByteArray arquivoConexao(const QString &banco, quint16 porta, const QString &pastaLog,
                          const QByteArray &extra = {});

// What a test adds to the fixture's server: lines after those of its ConexaoServidor.dat, and a set-up of
// the host before its start (its timers' constants…).
struct OpcoesServidor {
    QByteArray extra;
    QString banco;  // the [DATABASE] value in place of the fixture's own embedded file
    std::function<void(TMestrioService &)> antesDoInicio;
};

class ServidorMestrio {
public:
    // Writes ConexaoServidor.dat (unless `dat` is given: then exactly those bytes, or none when empty) and
    // starts the host.
    explicit ServidorMestrio(std::optional<QByteArray> dat = std::nullopt);
    explicit ServidorMestrio(const OpcoesServidor &opcoes);
    ~ServidorMestrio();

    bool iniciou() const { return iniciou_; }
    TMestrioService &host() { return *host_; }
    quint16 porta() const { return porta_; }
    const schema::testing::TestDatabase &banco() const { return banco_; }
    const qxs::testing::TempDir &pasta() const { return pasta_; }
    QString log() const;  // the text of ServerQxS.log

    // Runs a task on the host's thread and waits for it.
    void noHost(const std::function<void()> &tarefa);

    rpc::ClientOptions opcoesCliente(const QString &programa, const QString &senha = kSenhaRemota) const;

private:
    void inicia(std::optional<QByteArray> dat, const OpcoesServidor &opcoes);

    schema::testing::TestDatabase banco_;
    qxs::testing::TempDir pasta_;
    quint16 porta_ = 0;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<TMestrioService> host_;
    bool iniciou_ = false;
};

// A client of TdmConexaoMestrio: calls checked against the catalogue.
class ClienteConexao {
public:
    explicit ClienteConexao(const rpc::ClientOptions &opcoes);
    rpc::Client &rpc() { return cliente_; }
    // Calls TdmConexaoMestrio.<metodo> with the in values by ordinal; the result (null without one).
    QCborValue chama(const QString &metodo, const QCborArray &argumentos = {});

private:
    rpc::Client cliente_;
};

// What a client of a server at that port on 127.0.0.1 sends: the test's pair and the program's name.
rpc::ClientOptions opcoesDoPrograma(quint16 porta, const QString &programa);

// Waits until the condition holds (bounded); true when it did.
bool espera(const std::function<bool()> &condicao, int limiteMs = 10000);

}  // namespace qxs::server::testing
