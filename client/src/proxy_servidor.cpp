/*
 * Carries a named method call from a client proxy to the server, checking the number of arguments
 * against the catalogue. chama keeps one command per method name and reuses it, while
 * chamaRecusado builds the parameter list afresh and calls the connection directly. The dataHora
 * pair converts dates to and from the text form used in calls.
 */
#include "client/proxy_servidor.h"

#include <stdexcept>

#include "rpc/errors.h"
#include "rpc/values.h"

namespace qxs::client {

namespace {

rpc::Client &conexaoAberta(rpc::Client *conexao) {
    // Runs from the initialiser list, so a null pointer is refused before it is dereferenced.
    if (conexao == nullptr || !conexao->isOpen()) throw rpc::Error(kClasseErroConexaoNula, kConexaoNula);
    return *conexao;
}

}  // namespace

ProxyServidor::ProxyServidor(rpc::Client *conexao, const rpc::Catalogue &catalogo, QString classe)
    : conexao_(conexaoAberta(conexao)), catalogo_(catalogo), classe_(std::move(classe)) {}

ProxyServidor::~ProxyServidor() = default;

// The returned reference is to the kept command, so its values last only until the next call of
// the same method.
const rpc::MethodCall &ProxyServidor::chama(const QString &metodo,
                                            std::initializer_list<QCborValue> entradas) {
    std::unique_ptr<rpc::MethodCall> &comando = comandos_[metodo];
    if (!comando) {
        try {
            comando = std::make_unique<rpc::MethodCall>(conexao_, catalogo_, classe_ + u'.' + metodo);
        } catch (...) {
            // operator[] has already inserted an empty entry; it is removed so that a failed
            // construction leaves nothing behind.
            comandos_.erase(metodo);
            throw;
        }
    }
    const QList<rpc::ParamSpec> &parametros = comando->spec().params;
    auto valor = entradas.begin();
    for (int ordinal = 0; ordinal < parametros.size(); ++ordinal) {
        // Outputs take no input value: with an input followed by an output, the single value goes
        // to ordinal 0 and ordinal 1 is skipped. Too few or too many values throw before anything
        // is sent.
        if (parametros[ordinal].direction == rpc::Direction::Out) continue;
        if (valor == entradas.end())
            throw std::invalid_argument("faltam valores para " + metodo.toStdString());
        comando->set(ordinal, *valor++);
    }
    if (valor != entradas.end()) throw std::invalid_argument("valores demais para " + metodo.toStdString());
    comando->execute();
    return *comando;
}

rpc::protocol::Reply ProxyServidor::chamaRecusado(const QString &metodo,
                                                  std::initializer_list<QCborValue> entradas) {
    const QString nome = classe_ + u'.' + metodo;
    const rpc::MethodSpec *spec = catalogo_.find(nome);
    if (!spec) throw rpc::CatalogueError("método fora do catálogo: " + nome.toStdString());
    QCborArray valores;
    auto valor = entradas.begin();
    for (const rpc::ParamSpec &parametro : spec->params) {
        if (parametro.direction == rpc::Direction::Out) {
            // A null holds the output's place, so later values keep their ordinals.
            valores.append(QCborValue(nullptr));
            continue;
        }
        if (valor == entradas.end())
            throw std::invalid_argument("faltam valores para " + metodo.toStdString());
        valores.append(*valor++);
    }
    if (valor != entradas.end()) throw std::invalid_argument("valores demais para " + metodo.toStdString());
    return conexao_.call(nome, valores);
}

QCborValue ProxyServidor::dataHora(rtl::DateTime valor) {
    return rpc::dateTimeText(valor);
}

rtl::DateTime ProxyServidor::dataHora(const QCborValue &valor) {
    const std::optional<double> lido = rpc::dateTimeFromText(valor.toString());
    // Unreadable text throws, so a bad reply is not mistaken for a date.
    if (!lido)
        throw rpc::TransportError(QStringLiteral("data e hora inválida na resposta: ") + valor.toString());
    return *lido;
}

}  // namespace qxs::client
