/*
 * Runs an HTTP or HTTPS server inside the test's process, records every POST it receives and
 * answers from a script, then with a default reply. The two constructors differ just in the server
 * and scheme they choose and share inicia(), which installs the handler, binds the port and starts
 * the listening thread. Requests are handled off the test's thread, so one mutex covers the
 * script, the default reply, the hook and the records.
 */
#include "endpoint_teste.h"

#include <httplib.h>

#include <QDir>
#include <QProcess>
#include <stdexcept>

namespace qxs::services::testing {

EndpointTeste::EndpointTeste() : servidor_(std::make_unique<httplib::Server>()), esquema_("http") {
    inicia();
}

EndpointTeste::EndpointTeste(const QString &certificado, const QString &chave)
    : servidor_(std::make_unique<httplib::SSLServer>(certificado.toLocal8Bit().constData(),
                                                     chave.toLocal8Bit().constData())),
      esquema_("https") {
    inicia();
}

void EndpointTeste::inicia() {
    servidor_->Post(".*", [this](const httplib::Request &req, httplib::Response &res) {
        Resposta resposta;
        std::function<void(int)> acao;
        int numero = 0;
        {
            std::lock_guard<std::mutex> trava(mutex_);
            pedidos_.append({QString::fromStdString(req.path),
                             QByteArray::fromStdString(req.get_header_value("Content-Type")),
                             QByteArray::fromStdString(req.body)});
            // The number is the count of recorded requests, so it starts again from 1 after
            // limpa().
            numero = int(pedidos_.size());
            resposta = roteiro_.isEmpty() ? padrao_ : roteiro_.takeFirst();
            acao = aoReceber_;
        }
        // The lock is already released here: the hook can call pedidos() or roteiro() without
        // deadlocking, and a delayed reply does not hold up the test's own calls.
        if (acao) acao(numero);
        if (resposta.atraso.count() > 0) std::this_thread::sleep_for(resposta.atraso);
        res.status = resposta.status;
        res.set_content(resposta.corpo.toStdString(), resposta.tipo.toStdString());
    });
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts, since destroying a joinable std::thread would end the
    // process.
    if (porta_ <= 0) throw std::runtime_error("the test endpoint could not bind");
    thread_ = std::thread([this] { servidor_->listen_after_bind(); });
}

EndpointTeste::~EndpointTeste() {
    // listen_after_bind() returns only once the server is stopped, so join() has to come second.
    servidor_->stop();
    thread_.join();
}

QString EndpointTeste::url(const QString &caminho) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(esquema_).arg(porta_).arg(caminho);
}

void EndpointTeste::roteiro(const QList<Resposta> &respostas) {
    std::lock_guard<std::mutex> trava(mutex_);
    roteiro_ = respostas;
}

void EndpointTeste::padrao(const Resposta &resposta) {
    std::lock_guard<std::mutex> trava(mutex_);
    padrao_ = resposta;
}

void EndpointTeste::aoReceber(std::function<void(int)> acao) {
    std::lock_guard<std::mutex> trava(mutex_);
    aoReceber_ = std::move(acao);
}

QList<Pedido> EndpointTeste::pedidos() const {
    std::lock_guard<std::mutex> trava(mutex_);
    return pedidos_;
}

void EndpointTeste::limpa() {
    std::lock_guard<std::mutex> trava(mutex_);
    // The default reply and the hook stay in place.
    pedidos_.clear();
    roteiro_.clear();
}

Certificado CriaCertificado(const QString &pasta) {
    const Certificado c{QDir(pasta).filePath("endpoint.crt"), QDir(pasta).filePath("endpoint.key")};
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", c.chave, "-out", c.certificado});
    // waitForFinished() is also false when openssl could not be started.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make the test certificate: " +
                                 openssl.readAllStandardError().toStdString());
    return c;
}

}  // namespace qxs::services::testing
