#pragma once

// The common part of the server-class proxies: the connection they call through, the method catalogue
// they are checked against, and one prepared call per method, made at its first use and kept for the life
// of the proxy. A proxy catches nothing: a transport error or an error the server method raises reaches
// the caller with the server's text, and the next call of the same method works.

#include <QCborValue>
#include <QString>
#include <initializer_list>
#include <map>
#include <memory>

#include "rpc/catalogue.h"
#include "rpc/client.h"
#include "rtl/datetime.h"

namespace qxs::client {

// The refusal of a proxy on a connection that is not open (two blanks after the first point).
inline const QString kConexaoNula =
    QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened.");
inline const QString kClasseErroConexaoNula = QStringLiteral("EConexaoNula");

class ProxyServidor {
public:
    ProxyServidor(const ProxyServidor &) = delete;
    ProxyServidor &operator=(const ProxyServidor &) = delete;
    virtual ~ProxyServidor();

    const QString &classe() const { return classe_; }
    // How many methods have been prepared so far (one per method called at least once).
    int comandosPreparados() const { return int(comandos_.size()); }

protected:
    // Throws rpc::Error with kConexaoNula when the connection is null or not open.
    ProxyServidor(rpc::Client *conexao, const rpc::Catalogue &catalogo, QString classe);

    // Calls the method with its in and var values in declaration order (out parameters take none) and
    // returns the call, whose var and out values and result are then read. Throws rpc::CatalogueError when
    // the catalogue does not publish the method.
    const rpc::MethodCall &chama(const QString &metodo, std::initializer_list<QCborValue> entradas = {});
    // A method the server class publishes and does not let clients call (its event handlers, and those that
    // would hand out or re-point its connection): sent by its wire name with the values at the catalogue's
    // ordinals, unchecked, so that the server's refusal reaches the caller as rpc::Error of the class
    // "EMethodNotFound" naming the method. A server that answered would have its answer returned.
    rpc::protocol::Reply chamaRecusado(const QString &metodo,
                                       std::initializer_list<QCborValue> entradas = {});

    static QCborValue dataHora(rtl::DateTime valor);
    // Throws rpc::TransportError when the value is not a date-time text.
    static rtl::DateTime dataHora(const QCborValue &valor);

private:
    rpc::Client &conexao_;
    const rpc::Catalogue &catalogo_;
    QString classe_;
    std::map<QString, std::unique_ptr<rpc::MethodCall>> comandos_;
};

}  // namespace qxs::client
