#pragma once

// The server's side of the catalogue: a factory per server class (one instance per session, made on the
// session's first request to that class and freed with the session), a handler per published method and
// an endpoint per provider. verify() checks the bindings against the catalogue; the dispatch refuses every
// name the catalogue does not publish and every parameter list that does not match it.

#include <QCborArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "rpc/call.h"
#include "rpc/catalogue.h"
#include "rpc/protocol.h"
#include "rpc/provider.h"
#include "rpc/session.h"

namespace qxs::rpc {

namespace detail {
struct ObjectBox {
    virtual ~ObjectBox() = default;
};
template <class T>
struct TypedBox : ObjectBox {
    explicit TypedBox(std::unique_ptr<T> o) : object(std::move(o)) {}
    std::unique_ptr<T> object;
};
}  // namespace detail

// The server-class instances of one session. Freed in the reverse order of their creation.
class SessionObjects {
public:
    SessionObjects() = default;
    SessionObjects(const SessionObjects &) = delete;
    SessionObjects &operator=(const SessionObjects &) = delete;
    ~SessionObjects() { clear(); }

    void clear();
    bool has(const QString &className) const;

private:
    friend class Dispatcher;
    std::vector<std::pair<QString, std::unique_ptr<detail::ObjectBox>>> objects_;
};

class Dispatcher {
public:
    explicit Dispatcher(Catalogue catalogue) : catalogue_(std::move(catalogue)) {}

    const Catalogue &catalogue() const { return catalogue_; }

    template <class T>
    void addClass(const QString &className, std::function<std::unique_ptr<T>(const CallContext &)> factory) {
        addFactory(className, typeid(T), [factory = std::move(factory)](const CallContext &context) {
            return std::unique_ptr<detail::ObjectBox>(new detail::TypedBox<T>(factory(context)));
        });
    }

    template <class T>
    void bind(const QString &wireName, std::function<void(T &, Call &)> handler) {
        addHandler(wireName, typeid(T), [handler = std::move(handler)](detail::ObjectBox &box, Call &call) {
            handler(*static_cast<detail::TypedBox<T> &>(box).object, call);
        });
    }
    template <class T>
    void bind(const QString &wireName, void (T::*method)(Call &)) {
        bind<T>(wireName, std::function<void(T &, Call &)>(
                              [method](T &object, Call &call) { (object.*method)(call); }));
    }

    template <class T>
    void bindProvider(const QString &className, const QString &provider,
                      std::function<ProviderEndpoint &(T &)> endpoint) {
        addProvider(className, provider, typeid(T),
                    [endpoint = std::move(endpoint)](detail::ObjectBox &box) -> ProviderEndpoint & {
                        return endpoint(*static_cast<detail::TypedBox<T> &>(box).object);
                    });
    }

    // Throws CatalogueError naming every published method and provider that has no handler.
    void verify() const;

    // Requests of a session. Every failure comes out as Error: a refused name as "EMethodNotFound" or
    // "EProviderNotFound", a parameter list that does not match the catalogue as "EInvalidParameter", and
    // an exception of the server method with its own class and text.
    protocol::Reply call(SessionObjects &objects, const CallContext &context, const QString &wireName,
                         const QCborArray &params) const;
    QCborValue open(SessionObjects &objects, const CallContext &context, const OpenRequest &request) const;
    ApplyResult apply(SessionObjects &objects, const CallContext &context, const ApplyRequest &request) const;
    qint64 execute(SessionObjects &objects, const CallContext &context, const ExecuteRequest &request) const;

private:
    using Factory = std::function<std::unique_ptr<detail::ObjectBox>(const CallContext &)>;
    using Handler = std::function<void(detail::ObjectBox &, Call &)>;
    using EndpointOf = std::function<ProviderEndpoint &(detail::ObjectBox &)>;
    struct ClassEntry {
        std::type_index type;
        Factory factory;
    };

    void addFactory(const QString &className, std::type_index type, Factory factory);
    void addHandler(const QString &wireName, std::type_index type, Handler handler);
    void addProvider(const QString &className, const QString &provider, std::type_index type,
                     EndpointOf endpoint);
    void checkClassType(const QString &className, std::type_index type) const;
    detail::ObjectBox &instance(SessionObjects &objects, const CallContext &context,
                                const QString &className) const;
    // The provider's endpoint, after the catalogue's checks (the provider exists, takes command text).
    ProviderEndpoint &endpoint(SessionObjects &objects, const CallContext &context, const QString &className,
                               const QString &provider, const std::optional<QString> &commandText) const;

    Catalogue catalogue_;
    QHash<QString, ClassEntry> classes_;
    QHash<QString, Handler> handlers_;
    QHash<QString, EndpointOf> providers_;
};

}  // namespace qxs::rpc
