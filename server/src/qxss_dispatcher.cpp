// The bindings of TdmQxSS: one instance per session, its methods and its providers.
#include "rpc/call.h"
#include "rpc/values.h"
#include "server/catalogue.h"
#include "server/mestrio_dispatcher.h"
#include "server/qxss.h"

namespace qxs::server {

namespace {

// Binds a method under its full name: class name, dot, method name. The handlers read arguments by
// ordinal, so the ordinals below have to match the order in which callers send them.
void liga(rpc::Dispatcher &d, const char *metodo, std::function<void(TdmQxSS &, rpc::Call &)> handler) {
    d.bind<TdmQxSS>(kClasseQxSS + u'.' + QLatin1String(metodo), std::move(handler));
}

}  // namespace

// ambiente is captured by reference and used whenever an instance is made, so it has to outlive
// the dispatcher's use of this factory.
void ligaClasseQxSS(rpc::Dispatcher &d, const AmbienteServidor &ambiente) {
    d.addClass<TdmQxSS>(kClasseQxSS, [&ambiente](const rpc::CallContext &contexto) {
        return std::make_unique<TdmQxSS>(ambiente, contexto.session());
    });
    liga(d, "AgendaUmProcesso", [](TdmQxSS &i, rpc::Call &c) {
        // Ordinal 1 is the time of the run, ordinal 2 the day.
        c.setResult(i.AgendaUmProcesso(c.text(0), c.dateTime(2), c.dateTime(1)));
    });
    liga(d, "AgendouProcessos", [](TdmQxSS &i, rpc::Call &c) { c.setResult(i.AgendouProcessos()); });
    liga(d, "SetaNaoExecutados", [](TdmQxSS &i, rpc::Call &c) { c.setResult(i.SetaNaoExecutados()); });
    liga(d, "ConectaOrigem", [](TdmQxSS &i, rpc::Call &c) {
        c.setResult(i.ConectaOrigem(c.text(0), c.text(1), c.text(2), c.text(3), c.text(4)));
    });
    liga(d, "ObtemProximoID",
         [](TdmQxSS &i, rpc::Call &c) { c.setResult(i.ObtemProximoID(c.text(0), c.text(1), c.text(2))); });
    liga(d, "DataBD", [](TdmQxSS &i, rpc::Call &c) { c.setResult(rpc::dateTimeText(i.DataBD())); });
    liga(d, "DataHoraBD", [](TdmQxSS &i, rpc::Call &c) { c.setResult(rpc::dateTimeText(i.DataHoraBD())); });
    liga(d, "RetornaListaUsuariosServer",
         [](TdmQxSS &i, rpc::Call &c) { c.setResult(i.RetornaListaUsuariosServer()); });
    liga(d, "MostraMonitor", [](TdmQxSS &i, rpc::Call &c) {
        QByteArray arquivo;
        const bool existe = i.MostraMonitor(c.text(0), arquivo);
        // Ordinal 1 is written only when a file was read; otherwise the caller gets false and no
        // bytes are set.
        if (existe) c.set(1, arquivo);
        c.setResult(existe);
    });
    liga(d, "KickUser", [](TdmQxSS &i, rpc::Call &c) { i.KickUser(c.int32(0)); });
    liga(d, "HabilitaMonitor", [](TdmQxSS &i, rpc::Call &c) { i.HabilitaMonitor(c.boolean(0), c.text(1)); });
    liga(d, "RetornaValoresServer", [](TdmQxSS &i, rpc::Call &c) {
        // These three arguments go both ways: they are read from the call, passed by reference to
        // the method and written back to the same ordinals.
        qint32 memoria = c.int32(0), threads = c.int32(1);
        rtl::DateTime inicio = c.dateTime(2);
        i.RetornaValoresServer(memoria, threads, inicio);
        c.set(0, memoria);
        c.set(1, threads);
        c.set(2, rpc::dateTimeText(inicio));
    });
    // Bound with an empty body, so a call to this name finds a handler that does nothing and sets
    // no result.
    liga(d, "CriaDMServer", [](TdmQxSS &, rpc::Call &) {});
    // provedor() returns nullptr for an unknown name and its result is dereferenced here, so each
    // name in kProvedoresQxSS needs an entry in the table that criaProvedoresQxSS reads.
    for (const QString &nome : kProvedoresQxSS)
        d.bindProvider<TdmQxSS>(kClasseQxSS, nome,
                                [nome](TdmQxSS &i) -> rpc::ProviderEndpoint & { return *i.provedor(nome); });
}

}  // namespace qxs::server
