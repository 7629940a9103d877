#pragma once

// A server on 127.0.0.1, on a thread of its own, that publishes every class of the server's catalogue
// with recording handlers: each call and provider request is kept with its values, and each method
// answers a fixed value of its result type (or one the test chose), or fails when the test says so.

#include <QCborArray>
#include <QCborValue>
#include <QHash>
#include <QList>
#include <QThread>
#include <memory>
#include <mutex>
#include <optional>

#include "rpc/client.h"
#include "rpc/server.h"

namespace qxs::client::testing {

inline const QString kUsuarioTeste = QStringLiteral("QORV");
inline const QString kSenhaTeste = QStringLiteral("par-de-teste-9x");

struct ChamadaRegistrada {
    QString metodo;      // "Class.Method"
    QCborArray valores;  // in and var values at their ordinals, null at out ordinals
};

// The value a method answers for a type when the test chose none.
QCborValue valorFixo(rpc::ParamType tipo);

class ServidorFalso {
public:
    ServidorFalso();
    ~ServidorFalso();

    quint16 porta() const { return porta_; }
    rpc::ClientOptions opcoesCliente() const;

    // What the method answers as its result instead of the fixed value.
    void respondeCom(const QString &metodo, const QCborValue &resultado);
    // The method fails with "EDatabaseError" and the text.
    void falhaEm(const QString &metodo, const QString &texto);
    void naoFalha();
    // The packet that every provider open answers; nullopt: the open fails with "falha ao abrir".
    void pacoteDeAbertura(std::optional<QCborValue> pacote);

    QList<ChamadaRegistrada> chamadas() const;
    QList<rpc::ExecuteRequest> execucoes() const;
    QList<rpc::OpenRequest> aberturas() const;
    QList<rpc::SessionInfo> sessoes() const;
    // Requests of admitted sessions, connects included.
    int requisicoes() const;

    struct Estado;

private:
    std::shared_ptr<Estado> estado_;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<rpc::Server> servidor_;
    quint16 porta_ = 0;
};

}  // namespace qxs::client::testing
