/*
 * Connects remote method names to calls on a TdmConexaoMestrio. Each handler reads its arguments
 * by position, calls the instance and stores the result in the call, and the instance is built
 * from the shared environment and the caller's session. Data providers are bound by name beside
 * the methods. The finished dispatcher also holds the QxSS class and is checked against the
 * catalogue before it is handed out.
 */
#include "server/mestrio_dispatcher.h"

#include "rpc/call.h"
#include "rpc/errors.h"
#include "server/catalogue.h"

namespace qxs::server {

namespace {

using Instancia = TdmConexaoMestrio;

void liga(rpc::Dispatcher &d, const char *metodo, std::function<void(Instancia &, rpc::Call &)> handler) {
    // The name is registered as class, dot, method, so the text passed here has to match what
    // clients call.
    d.bind<Instancia>(kClasseConexao + u'.' + QLatin1String(metodo), std::move(handler));
}

}  // namespace

void ligaClasseConexao(rpc::Dispatcher &d, const AmbienteServidor &ambiente) {
    // The environment is captured by reference and read whenever an instance is created, so it
    // must outlive the dispatcher.
    d.addClass<Instancia>(kClasseConexao, [&ambiente](const rpc::CallContext &contexto) {
        return std::make_unique<Instancia>(ambiente, contexto.session());
    });
    liga(d, "ConectaBanco", [](Instancia &i, rpc::Call &c) { c.setResult(i.ConectaBanco(c.boolean(0))); });
    liga(d, "EmTransacao", [](Instancia &i, rpc::Call &c) { c.setResult(i.EmTransacao()); });
    liga(d, "ExecutaDML",
         [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaDML(c.text(0), c.boolean(1))); });
    liga(d, "ExecutaDireto", [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaDireto(c.text(0))); });
    liga(d, "ExecutaDMLParam", [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaDMLParam(c.arg(0))); });
    liga(d, "ExecutaSQLString",
         [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaSQLString(c.text(0))); });
    liga(d, "ExecutaSQLInteger",
         [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaSQLInteger(c.text(0))); });
    liga(d, "ExecutaSQLFloat", [](Instancia &i, rpc::Call &c) { c.setResult(i.ExecutaSQLFloat(c.text(0))); });
    liga(d, "IniciaTransacao", [](Instancia &i, rpc::Call &c) { c.setResult(i.IniciaTransacao()); });
    liga(d, "ComitaTransacao", [](Instancia &i, rpc::Call &c) { c.setResult(i.ComitaTransacao()); });
    liga(d, "RollbackTransacao", [](Instancia &i, rpc::Call &c) { c.setResult(i.RollbackTransacao()); });
    liga(d, "GetMensagemErro", [](Instancia &i, rpc::Call &c) { c.setResult(i.GetMensagemErro()); });
    liga(d, "SetMensagemErro", [](Instancia &i, rpc::Call &c) { i.SetMensagemErro(c.text(0)); });
    liga(d, "RetornaBanco", [](Instancia &i, rpc::Call &c) { c.setResult(i.RetornaBanco()); });
    liga(d, "RetornaDatabase", [](Instancia &i, rpc::Call &c) { c.setResult(i.RetornaDatabase()); });
    liga(d, "RetornaUsuarioBanco", [](Instancia &i, rpc::Call &c) { c.setResult(i.RetornaUsuarioBanco()); });
    liga(d, "DataHoraBD", [](Instancia &i, rpc::Call &c) { c.setResult(rpc::dateTimeText(i.DataHoraBD())); });
    liga(d, "FechaSds", [](Instancia &i, rpc::Call &c) { i.FechaSds(c.text(0)); });
    // This name and CriadmServer stay callable but do nothing and set no result.
    liga(d, "VerificaAtividadeCliente", [](Instancia &, rpc::Call &) {});
    liga(d, "CriadmServer", [](Instancia &, rpc::Call &) {});
    liga(d, "HabilitaMonitor", [](Instancia &i, rpc::Call &c) { i.HabilitaMonitor(c.boolean(0)); });
    liga(d, "MostraMonitor", [](Instancia &i, rpc::Call &c) {
        QByteArray arquivo;
        const bool existe = i.MostraMonitor(c.text(0), arquivo);
        // Argument 1 is an output: it receives the file only when there is one, and otherwise the
        // caller sees just the false result.
        if (existe) c.set(1, arquivo);
        c.setResult(existe);
    });
    liga(d, "ApplyUpdatesMem",
         [](Instancia &i, rpc::Call &c) { c.setResult(i.ApplyUpdatesMem(c.arg(0), c.text(1), c.int32(2))); });
    for (const QString &nome : {kDspConsulta, kDspSelRegistro, kDspEditSelRegistro, kDspExecutaDMLParamDS,
                                kDspGravaRegistro, kDspMonitor}) {
        // The name is captured by value because the loop variable is gone by the time a call
        // arrives. The pointer from provedor is dereferenced untested, so each name in this list
        // needs a provider in the instance.
        d.bindProvider<Instancia>(kClasseConexao, nome, [nome](Instancia &i) -> rpc::ProviderEndpoint & {
            return *i.provedor(nome);
        });
    }
}

std::shared_ptr<rpc::Dispatcher> criaDispatcher(const AmbienteServidor &ambiente) {
    auto d = std::make_shared<rpc::Dispatcher>(catalogoMestrio());
    ligaClasseConexao(*d, ambiente);
    ligaClasseQxSS(*d, ambiente);
    // Runs last, since both classes must be bound before the check can see the whole set.
    d->verify();
    return d;
}

}  // namespace qxs::server
