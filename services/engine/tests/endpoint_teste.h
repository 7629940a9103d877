#pragma once

// The automaker's endpoint in tests: a cpp-httplib server on a free port of 127.0.0.1 (HTTPS when given a
// certificate and its key) that records what it receives and answers scripted replies.

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace qxs::services::testing {

struct Resposta {
    int status = 200;
    QByteArray corpo = "<MESSAGE><RESULT/></MESSAGE>";
    QByteArray tipo = "text/xml; charset=utf-8";
    std::chrono::milliseconds atraso{0};
};

// What a request brought.
struct Pedido {
    QString caminho;
    QByteArray tipo;
    QByteArray corpo;
};

class EndpointTeste {
public:
    EndpointTeste();
    EndpointTeste(const QString &certificado, const QString &chave);
    ~EndpointTeste();
    EndpointTeste(const EndpointTeste &) = delete;
    EndpointTeste &operator=(const EndpointTeste &) = delete;

    QString url(const QString &caminho = QStringLiteral("/ws")) const;
    // The replies of the next requests, in order; then `padrao`.
    void roteiro(const QList<Resposta> &respostas);
    void padrao(const Resposta &resposta);
    // Runs on the server's thread as each request arrives (its number, from 1), before the answer.
    void aoReceber(std::function<void(int)> acao);
    QList<Pedido> pedidos() const;
    void limpa();

private:
    void inicia();

    std::unique_ptr<httplib::Server> servidor_;
    std::thread thread_;
    int porta_ = 0;
    QString esquema_;
    mutable std::mutex mutex_;
    QList<Resposta> roteiro_;
    Resposta padrao_;
    QList<Pedido> pedidos_;
    std::function<void(int)> aoReceber_;
};

// A self-signed certificate for 127.0.0.1 and its key, made with the openssl command in the folder.
struct Certificado {
    QString certificado;
    QString chave;
};
Certificado CriaCertificado(const QString &pasta);

}  // namespace qxs::services::testing
