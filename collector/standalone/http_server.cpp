/*
 * Runs an HTTP server on a thread of its own and hands the requests to a web module. inicia sets
 * up and binds on the caller's thread, so a port in use is reported as its result, and only then
 * starts the listening thread. estado_ is set only after all of that has worked, so it also tells
 * whether the server is active. No lock guards it, so inicia and para should be called from one
 * thread.
 */
#include "colektrix/http_server.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "collector/web_module.h"

namespace qxs::colektrix {

// The thread uses servidor, so it must be joined before this is destroyed; destroying a joinable
// std::thread ends the program.
struct ServidorHttp::Estado {
    httplib::Server servidor;
    std::thread linha;
};

namespace {

// The library reads this as a regular expression, so each path reaches the web module, which gets
// it unchanged.
const char *kQualquerCaminho = ".*";

}  // namespace

ServidorHttp::ServidorHttp(collector::ModuleProfile profile) : profile_(std::move(profile)) {}

ServidorHttp::~ServidorHttp() {
    para();
}

bool ServidorHttp::ativo() const {
    return estado_ != nullptr;
}

std::optional<QString> ServidorHttp::inicia(const QString &endereco, int porta) {
    if (estado_) return std::nullopt;
    auto estado = std::make_unique<Estado>();
    httplib::Server &s = estado->servidor;
    s.set_payload_max_length(kTamanhoMaximoCorpo);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, with which a second server would share a
    // port that is in use instead of failing.
    s.set_socket_options([](socket_t socket) {
        const int sim = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    });
    // The handler holds its own copy, so it does not reach back into this object from the worker
    // threads.
    const collector::ModuleProfile profile = profile_;
    const auto responde = [profile](const httplib::Request &pedido, httplib::Response &resposta) {
        // One web module per worker thread of this server's pool: its database connection is kept from one
        // request to the next (collector/kept_connection.h), at most one per thread, and closed when the
        // thread ends with the server.
        thread_local std::unique_ptr<collector::WebModule> modulo;
        if (!modulo) modulo = std::make_unique<collector::WebModule>(profile);
        const collector::HttpResponse r =
            modulo->handle({QString::fromStdString(pedido.method), QString::fromStdString(pedido.path),
                            QString::fromStdString(pedido.remote_addr),
                            QByteArray(pedido.body.data(), qsizetype(pedido.body.size()))});
        resposta.status = r.status;
        resposta.set_content(r.body.constData(), std::size_t(r.body.size()), r.contentType.constData());
    };
    s.Get(kQualquerCaminho, responde);
    s.Post(kQualquerCaminho, responde);
    s.Put(kQualquerCaminho, responde);
    s.Patch(kQualquerCaminho, responde);
    s.Delete(kQualquerCaminho, responde);
    s.Options(kQualquerCaminho, responde);
    // An exception that leaves the handler becomes a 500 with its message as plain text. One not
    // derived from std::exception keeps the general text.
    s.set_exception_handler([](const httplib::Request &, httplib::Response &resposta, std::exception_ptr erro) {
        QString texto = QStringLiteral("Erro interno");
        try {
            if (erro) std::rethrow_exception(erro);
        } catch (const std::exception &e) {
            texto = QString::fromUtf8(e.what());
        } catch (...) {
        }
        resposta.status = 500;
        const QByteArray corpo = texto.toUtf8();
        resposta.set_content(corpo.constData(), std::size_t(corpo.size()), "text/plain; charset=UTF-8");
    });
    // Cleared so that a bind that fails without a system error leaves 0 and gets the text for an
    // invalid address or port, not the reason of some earlier failure.
    errno = 0;
    if (!s.bind_to_port(endereco.toStdString(), porta)) {
        // Read at once, before the calls that build the message can change it.
        const int erro = errno;
        return QStringLiteral("Não foi possível escutar em %1:%2: %3")
            .arg(endereco)
            .arg(porta)
            .arg(erro ? QString::fromLocal8Bit(std::strerror(erro)) : QStringLiteral("endereço ou porta inválidos"));
    }
    // The captured pointer stays valid after the move below, which passes on ownership but leaves
    // the Estado where it is.
    estado->linha = std::thread([servidor = &estado->servidor] { servidor->listen_after_bind(); });
    estado_ = std::move(estado);
    return std::nullopt;
}

// Stopping makes the listening call return, so the join can finish, and only then is the server
// freed. A second call does nothing, which lets the destructor call this after an explicit stop.
void ServidorHttp::para() {
    if (!estado_) return;
    estado_->servidor.stop();
    if (estado_->linha.joinable()) estado_->linha.join();
    estado_.reset();
}

}  // namespace qxs::colektrix
