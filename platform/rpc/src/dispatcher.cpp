/*
 * Routes remote calls and provider operations to server objects that are created on first use and
 * kept in the session's SessionObjects. At start-up, factories are added first, then handlers and
 * providers, and verify() confirms that the catalogue is covered. A request is looked up and
 * checked before its object is created, and exceptions from factories, handlers and endpoints
 * leave as Error. The dispatcher's own tables are not changed by requests; what they change is the
 * SessionObjects passed in.
 */
#include "rpc/dispatcher.h"

#include <QStringList>

#include "rpc/errors.h"

namespace qxs::rpc {

namespace {

QString providerKey(const QString &className, const QString &provider) {
    return className + u'.' + provider;
}

Error notFound(const QString &wireName) {
    return Error(QStringLiteral("EMethodNotFound"),
                 QStringLiteral("Método remoto não encontrado: %1").arg(wireName));
}

Error providerNotFound(const QString &className, const QString &provider) {
    return Error(QStringLiteral("EProviderNotFound"),
                 QStringLiteral("Provedor remoto não encontrado: %1").arg(providerKey(className, provider)));
}

Error invalidParameter(const QString &text) {
    return Error(QStringLiteral("EInvalidParameter"), text);
}

// Runs a server method or provider operation and turns whatever it throws into an Error.
template <class F>
auto guarded(F &&f) -> decltype(f()) {
    try {
        return f();
    } catch (const Error &) {
        // An Error already has the class name and text meant for the client, so it passes
        // unchanged; the next handler would otherwise catch it if Error derives from
        // std::exception.
        throw;
    } catch (const std::exception &e) {
        throw Error(errorClassName(e), errorText(e));
    } catch (...) {
        throw Error(QStringLiteral("Exception"), QStringLiteral("Erro desconhecido no servidor."));
    }
}

// The count must match exactly, out parameters included, because values are matched by position. A
// method with one in and one out parameter expects two values, and what comes in the out place is
// not checked.
void checkParams(const MethodSpec &spec, const QCborArray &params) {
    if (params.size() != spec.params.size())
        throw invalidParameter(QStringLiteral("%1 espera %2 parâmetros, recebeu %3.")
                                   .arg(spec.wireName())
                                   .arg(spec.params.size())
                                   .arg(params.size()));
    for (qsizetype i = 0; i < spec.params.size(); ++i) {
        const ParamSpec &param = spec.params[i];
        if (param.direction != Direction::Out && !valueMatches(param.type, params.at(i)))
            throw invalidParameter(QStringLiteral("%1: parâmetro %2 (%3) não é do tipo %4.")
                                       .arg(spec.wireName())
                                       .arg(i)
                                       .arg(param.name, typeName(param.type)));
    }
}

void checkCommandText(const ProviderSpec &spec, const std::optional<QString> &commandText) {
    // Only the presence of a text counts: even an empty one is refused when the provider does not
    // allow command text.
    if (commandText && !spec.allowsCommandText)
        throw Error(QStringLiteral("EProviderError"),
                    QStringLiteral("O provedor %1 não aceita texto de comando do cliente.")
                        .arg(providerKey(spec.className, spec.name)));
}

}  // namespace

// Destroys the objects one by one from the newest to the oldest, so an object goes before those
// created earlier in the session.
void SessionObjects::clear() {
    while (!objects_.empty()) objects_.pop_back();
}

bool SessionObjects::has(const QString &className) const {
    for (const auto &entry : objects_)
        if (entry.first == className) return true;
    return false;
}

// Must run before any handler or provider of the class is bound, since checkClassType() looks for
// the factory. The class itself must already be in the catalogue.
void Dispatcher::addFactory(const QString &className, std::type_index type, Factory factory) {
    if (!catalogue_.hasClass(className))
        throw CatalogueError("class not in the catalogue: " + className.toStdString());
    if (classes_.contains(className)) throw CatalogueError("class added twice: " + className.toStdString());
    classes_.insert(className, ClassEntry{type, std::move(factory)});
}

// call() and endpoint() pass the object's box on without comparing types, so a handler written for
// another type has to be stopped here, at registration.
void Dispatcher::checkClassType(const QString &className, std::type_index type) const {
    const auto it = classes_.constFind(className);
    if (it == classes_.constEnd())
        throw CatalogueError("class without a factory: " + className.toStdString());
    if (it->type != type)
        throw CatalogueError("handler of another type for class " + className.toStdString());
}

void Dispatcher::addHandler(const QString &wireName, std::type_index type, Handler handler) {
    // Throws for names that are unknown or not published, so only published methods can have a
    // handler.
    const MethodSpec &spec = catalogue_.published(wireName);
    checkClassType(spec.className, type);
    if (handlers_.contains(wireName)) throw CatalogueError("method bound twice: " + wireName.toStdString());
    handlers_.insert(wireName, std::move(handler));
}

void Dispatcher::addProvider(const QString &className, const QString &provider, std::type_index type,
                             EndpointOf endpoint) {
    if (!catalogue_.findProvider(className, provider))
        throw CatalogueError("provider not in the catalogue: " +
                             providerKey(className, provider).toStdString());
    checkClassType(className, type);
    const QString key = providerKey(className, provider);
    if (providers_.contains(key)) throw CatalogueError("provider bound twice: " + key.toStdString());
    providers_.insert(key, std::move(endpoint));
}

// Gathers every gap before throwing, so one run names them all. Unpublished methods are left out
// because they cannot be bound. Factories need no check of their own: binding anything to a class
// already required one.
void Dispatcher::verify() const {
    QStringList missing;
    for (const MethodSpec &spec : catalogue_.methods())
        if (spec.published && !handlers_.contains(spec.wireName())) missing << spec.wireName();
    for (const ProviderSpec &spec : catalogue_.providers())
        if (!providers_.contains(providerKey(spec.className, spec.name)))
            missing << providerKey(spec.className, spec.name);
    if (!missing.isEmpty())
        throw CatalogueError("catalogue entries without a handler: " + missing.join(u", ").toStdString());
}

detail::ObjectBox &Dispatcher::instance(SessionObjects &objects, const CallContext &context,
                                        const QString &className) const {
    // A session has at most one object per class, shared by the class's methods and providers, so
    // state kept in it lasts from one call to the next.
    for (auto &entry : objects.objects_)
        if (entry.first == className) return *entry.second;
    const auto entry = classes_.constFind(className);
    if (entry == classes_.constEnd())
        throw CatalogueError("class without a factory: " + className.toStdString());
    // The factory gets the context of the call that first needs the class; later calls reuse the
    // object without passing theirs to it. The box is stored only after the factory returns, so if
    // it throws, nothing is kept and the next call tries again.
    auto box = guarded([&] { return entry->factory(context); });
    objects.objects_.emplace_back(className, std::move(box));
    return *objects.objects_.back().second;
}

protocol::Reply Dispatcher::call(SessionObjects &objects, const CallContext &context, const QString &wireName,
                                 const QCborArray &params) const {
    const MethodSpec *spec = catalogue_.find(wireName);
    const auto handler = handlers_.constFind(wireName);
    // An unpublished method gets the same answer as one that does not exist, so the client cannot
    // tell them apart.
    if (!spec || !spec->published || handler == handlers_.constEnd()) throw notFound(wireName);
    // Checked before instance(), so a request with wrong parameters does not create an object.
    checkParams(*spec, params);
    detail::ObjectBox &object = instance(objects, context, spec->className);
    Call call(*spec, context, params);
    guarded([&] { (*handler)(object, call); });
    // Built after the handler has returned. If a method that declares a result set none,
    // replyResult() throws an Error here, although the handler's work is already done.
    return protocol::Reply{call.replyParams(), call.replyResult()};
}

ProviderEndpoint &Dispatcher::endpoint(SessionObjects &objects, const CallContext &context,
                                       const QString &className, const QString &provider,
                                       const std::optional<QString> &commandText) const {
    const ProviderSpec *spec = catalogue_.findProvider(className, provider);
    const auto it = providers_.constFind(providerKey(className, provider));
    if (!spec || it == providers_.constEnd()) throw providerNotFound(className, provider);
    // Also ahead of instance(): a refused command text creates no object.
    checkCommandText(*spec, commandText);
    detail::ObjectBox &object = instance(objects, context, className);
    // The return type is spelled out because a plain lambda would return the endpoint by value;
    // the reference leads to the provider's own endpoint, not a copy.
    return guarded([&]() -> ProviderEndpoint & { return (*it)(object); });
}

QCborValue Dispatcher::open(SessionObjects &objects, const CallContext &context,
                            const OpenRequest &request) const {
    ProviderEndpoint &target =
        endpoint(objects, context, request.className, request.provider, request.commandText);
    // Guarded separately from the lookup, because endpoint() only finds the target and the
    // operation itself may throw as well.
    return guarded([&] { return target.open(request, context); });
}

ApplyResult Dispatcher::apply(SessionObjects &objects, const CallContext &context,
                              const ApplyRequest &request) const {
    // Passing no command text makes the command text check pass for every provider.
    ProviderEndpoint &target = endpoint(objects, context, request.className, request.provider, std::nullopt);
    return guarded([&] { return target.apply(request, context); });
}

qint64 Dispatcher::execute(SessionObjects &objects, const CallContext &context,
                           const ExecuteRequest &request) const {
    ProviderEndpoint &target =
        endpoint(objects, context, request.className, request.provider, request.commandText);
    return guarded([&] { return target.execute(request, context); });
}

namespace {
Error unsupported() {
    return Error(QStringLiteral("EProviderError"), QStringLiteral("O provedor não oferece esta operação."));
}
}  // namespace

// The base versions of the three operations refuse with an EProviderError, which guarded() passes
// on unchanged, so a provider needs to override only the operations it offers.
QCborValue ProviderEndpoint::open(const OpenRequest &, const CallContext &) {
    throw unsupported();
}
ApplyResult ProviderEndpoint::apply(const ApplyRequest &, const CallContext &) {
    throw unsupported();
}
qint64 ProviderEndpoint::execute(const ExecuteRequest &, const CallContext &) {
    throw unsupported();
}

}  // namespace qxs::rpc
