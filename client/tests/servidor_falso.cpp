/*
 * Runs a real RPC server on loopback, in a thread of its own, and answers each published catalogue
 * method with a fixed value for its result type unless a test has set another. The handlers, the
 * provider and the server hooks write what arrives to one shared Estado, and the test reads it
 * through accessors that take the same mutex. The constructor returns once the server listens, so
 * the port is ready for opcoesCliente. The destructor takes the server down on that same thread
 * before stopping it.
 */
#include "servidor_falso.h"

#include <stdexcept>

#include "rpc/dispatcher.h"
#include "rpc/errors.h"
#include "rpc/values.h"
#include "server/catalogue.h"

namespace qxs::client::testing {

// Held by shared pointer, because the dispatcher's lambdas, the hooks and the provider instances
// use it as well as the ServidorFalso. The mutex guards every other field: the server thread
// writes while the test thread reads.
struct ServidorFalso::Estado {
    mutable std::mutex mutex;
    QHash<QString, QCborValue> respostas;
    QString metodoComFalha;
    QString textoDaFalha;
    // An empty map lets opens succeed by default; an empty optional makes them fail.
    std::optional<QCborValue> pacote = QCborValue(QCborMap());
    QList<ChamadaRegistrada> chamadas;
    QList<rpc::ExecuteRequest> execucoes;
    QList<rpc::OpenRequest> aberturas;
    QList<rpc::SessionInfo> sessoes;
    int requisicoes = 0;
};

namespace {

using Estado = ServidorFalso::Estado;

class ProvedorFalso : public rpc::ProviderEndpoint {
public:
    explicit ProvedorFalso(std::shared_ptr<Estado> estado) : estado_(std::move(estado)) {}

    QCborValue open(const rpc::OpenRequest &request, const rpc::CallContext &) override {
        std::lock_guard trava(estado_->mutex);
        estado_->aberturas.append(request);
        if (!estado_->pacote)
            throw rpc::Error(QStringLiteral("EDatabaseError"), QStringLiteral("falha ao abrir"));
        return *estado_->pacote;
    }
    // Returns a default result and records nothing, so applied updates leave no trace for a test
    // to read.
    rpc::ApplyResult apply(const rpc::ApplyRequest &, const rpc::CallContext &) override { return {}; }
    qint64 execute(const rpc::ExecuteRequest &request, const rpc::CallContext &) override {
        std::lock_guard trava(estado_->mutex);
        estado_->execucoes.append(request);
        return 1;
    }

private:
    std::shared_ptr<Estado> estado_;
};

// Keeps no records of its own, so it makes no difference how many instances the dispatcher
// creates: all report to the same Estado.
struct Instancia {
    explicit Instancia(std::shared_ptr<Estado> estado) : provedor(std::move(estado)) {}
    ProvedorFalso provedor;
};

// Common handler of all bound methods. For MostraMonitor("7", arquivo) it records ["7", null],
// then sets ordinal 1 to the fixed bytes and the result to true.
void responde(Estado &estado, rpc::Call &call) {
    const rpc::MethodSpec &spec = call.spec();
    // The arguments are copied before any var value is set, so the record shows what the client
    // sent and not the answer.
    ChamadaRegistrada chamada{spec.wireName(), {}};
    for (int ordinal = 0; ordinal < spec.params.size(); ++ordinal)
        chamada.valores.append(spec.params[ordinal].direction == rpc::Direction::Out ? QCborValue(nullptr)
                                                                                     : call.arg(ordinal));
    std::lock_guard trava(estado.mutex);
    // Recorded before the failure check, so a call made to fail still counts in chamadas().
    estado.chamadas.append(chamada);
    if (estado.metodoComFalha == spec.wireName())
        throw rpc::Error(QStringLiteral("EDatabaseError"), estado.textoDaFalha);
    for (int ordinal = 0; ordinal < spec.params.size(); ++ordinal)
        if (spec.params[ordinal].direction != rpc::Direction::In)
            call.set(ordinal, valorFixo(spec.params[ordinal].type));
    // A procedure has no result type and gets none, even if respondeCom was called for it.
    if (spec.result) call.setResult(estado.respostas.value(spec.wireName(), valorFixo(*spec.result)));
}

std::shared_ptr<rpc::Dispatcher> despachante(const std::shared_ptr<Estado> &estado) {
    const rpc::Catalogue &catalogo = server::catalogoMestrio();
    auto dispatcher = std::make_shared<rpc::Dispatcher>(catalogo);
    for (const QString &classe : catalogo.classes())
        dispatcher->addClass<Instancia>(
            classe, [estado](const rpc::CallContext &) { return std::make_unique<Instancia>(estado); });
    for (const rpc::MethodSpec &metodo : catalogo.methods())
        if (metodo.published)
            dispatcher->bind<Instancia>(
                metodo.wireName(), std::function<void(Instancia &, rpc::Call &)>(
                                       [estado](Instancia &, rpc::Call &call) { responde(*estado, call); }));
    for (const rpc::ProviderSpec &provedor : catalogo.providers())
        dispatcher->bindProvider<Instancia>(
            provedor.className, provedor.name,
            [](Instancia &instancia) -> rpc::ProviderEndpoint & { return instancia.provedor; });
    return dispatcher;
}

}  // namespace

// The proxy tests compare against these values. Int64 gives 1099511627776, too large for 32 bits,
// so a narrowed value would show.
QCborValue valorFixo(rpc::ParamType tipo) {
    using rpc::ParamType;
    switch (tipo) {
        case ParamType::Text:
            return QStringLiteral("resposta");
        case ParamType::Boolean:
            return true;
        case ParamType::Int32:
            return 42;
        case ParamType::Int64:
            return qint64(1) << 40;
        case ParamType::Double:
            return 2.5;
        case ParamType::Decimal:
            return QStringLiteral("1.50");
        case ParamType::Date:
            return QStringLiteral("2026-12-17");
        case ParamType::Time:
            return QStringLiteral("10:11:12.0000");
        case ParamType::DateTime:
            return QStringLiteral("2026-12-17T10:11:12.0000");
        case ParamType::Blob:
        case ParamType::Stream:
            return QByteArray("conteudo do servidor");
        case ParamType::Variant:
        case ParamType::Object:
        case ParamType::DataSet:
            return QCborMap{{QStringLiteral("servidor"), 1}};
    }
    return {};
}

ServidorFalso::ServidorFalso() : estado_(std::make_shared<Estado>()) {
    // Has no parent, because Qt refuses to move an object that has one. It serves to run code on
    // the thread.
    contexto_ = new QObject;
    contexto_->moveToThread(&thread_);
    thread_.start();
    rpc::ServerOptions opcoes;
    opcoes.user = kUsuarioTeste;
    opcoes.password = kSenhaTeste;
    rpc::ServerHooks ganchos;
    ganchos.sessionConnected = [estado = estado_](const rpc::SessionInfo &sessao) {
        std::lock_guard trava(estado->mutex);
        estado->sessoes.append(sessao);
    };
    ganchos.request = [estado = estado_](const rpc::RequestInfo &) {
        std::lock_guard trava(estado->mutex);
        ++estado->requisicoes;
    };
    // The server's sockets belong to the thread that creates them, so it is built there. Blocking
    // keeps the captured locals alive and has porta_ written before the constructor returns.
    QMetaObject::invokeMethod(
        contexto_,
        [&] {
            servidor_ = std::make_unique<rpc::Server>(despachante(estado_), opcoes, ganchos);
            // Port 0 lets the system pick a free port, so servers running at the same time do not
            // collide.
            if (!servidor_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("listen failed");
            porta_ = servidor_->port();
        },
        Qt::BlockingQueuedConnection);
}

ServidorFalso::~ServidorFalso() {
    QMetaObject::invokeMethod(
        contexto_,
        [&] {
            servidor_.reset();
            delete contexto_;
        },
        Qt::BlockingQueuedConnection);
    // Only now may the event loop end: the blocking call above needs it running and would
    // otherwise wait forever.
    thread_.quit();
    thread_.wait();
}

rpc::ClientOptions ServidorFalso::opcoesCliente() const {
    rpc::ClientOptions opcoes;
    opcoes.host = QStringLiteral("127.0.0.1");
    opcoes.port = porta_;
    opcoes.user = kUsuarioTeste;
    opcoes.password = kSenhaTeste;
    opcoes.connectTimeoutMs = 10000;
    opcoes.callTimeoutMs = 30000;
    return opcoes;
}

// The key is the full wire name, such as "TdmQxSS.DataBD". Only the result changes; var and out
// values stay fixed.
void ServidorFalso::respondeCom(const QString &metodo, const QCborValue &resultado) {
    std::lock_guard trava(estado_->mutex);
    estado_->respostas.insert(metodo, resultado);
}

// One method fails at a time: a second call replaces the first.
void ServidorFalso::falhaEm(const QString &metodo, const QString &texto) {
    std::lock_guard trava(estado_->mutex);
    estado_->metodoComFalha = metodo;
    estado_->textoDaFalha = texto;
}

void ServidorFalso::naoFalha() {
    // falhaEm takes the lock itself; locking here as well would deadlock, as the mutex is not
    // recursive.
    falhaEm({}, {});
}

void ServidorFalso::pacoteDeAbertura(std::optional<QCborValue> pacote) {
    std::lock_guard trava(estado_->mutex);
    estado_->pacote = std::move(pacote);
}

// Returns a copy made under the lock, as the other list accessors do; it does not grow with later
// calls, so ask again after each one.
QList<ChamadaRegistrada> ServidorFalso::chamadas() const {
    std::lock_guard trava(estado_->mutex);
    return estado_->chamadas;
}

QList<rpc::ExecuteRequest> ServidorFalso::execucoes() const {
    std::lock_guard trava(estado_->mutex);
    return estado_->execucoes;
}

QList<rpc::OpenRequest> ServidorFalso::aberturas() const {
    std::lock_guard trava(estado_->mutex);
    return estado_->aberturas;
}

QList<rpc::SessionInfo> ServidorFalso::sessoes() const {
    std::lock_guard trava(estado_->mutex);
    return estado_->sessoes;
}

int ServidorFalso::requisicoes() const {
    std::lock_guard trava(estado_->mutex);
    return estado_->requisicoes;
}

}  // namespace qxs::client::testing
