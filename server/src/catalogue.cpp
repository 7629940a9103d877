/*
 * Declares which methods and providers the server's two remote classes have, with parameter names,
 * directions and result types. Each adiciona function opens one class in the catalogue it is given
 * and adds that class's entries, marking as unpublished those a client may not call.
 * catalogoMestrio passes one new catalogue through both functions and then keeps it, constant, for
 * the life of the process. Nothing here runs a method: the entries only describe signatures, so a
 * change to a method's parameters has to be made here as well.
 */
#include "server/catalogue.h"

namespace qxs::server {

using rpc::inParam;
using rpc::outParam;
using rpc::ParamType;
using rpc::varParam;

// Adds the connection class as one chain of calls. An entry gives the name, the parameters in call
// order and the result type; one without a result type, such as FechaSds, returns nothing. The
// flag of the providers is true for the five that TdmConexaoMestrio builds with criaProvedor(true)
// and false for kDspMonitor, which has its own fixed query, so the flags and that constructor have
// to change together.
void adicionaClasseConexao(rpc::Catalogue &catalogue) {
    catalogue
        .addClass(kClasseConexao)
        // Event handlers of the server module: published by the original class, never callable.
        .unpublished("DSServerModuleCreate", {inParam("Sender", ParamType::Object)})
        .unpublished("sdsPadraoBeforeOpen", {inParam("DataSet", ParamType::DataSet)})
        .unpublished("dspGravaRegistroGetTableName",
                     {inParam("Sender", ParamType::Object), inParam("DataSet", ParamType::DataSet),
                      varParam("TableName", ParamType::Text)})
        .unpublished("sdsMonitorAfterOpen", {inParam("DataSet", ParamType::DataSet)})
        .unpublished("sdsMonitorBeforeOpen", {inParam("DataSet", ParamType::DataSet)})
        // They would hand a client the connection object or let it re-point the connection.
        .unpublished("SQLConnection", {}, ParamType::Object)
        .unpublished("AtribuiConexao", {}, ParamType::Text)
        .method("ConectaBanco", {inParam("bPfConecta", ParamType::Boolean)}, ParamType::Boolean)
        .method("EmTransacao", {}, ParamType::Boolean)
        .method("ExecutaDML",
                {inParam("sPfComando", ParamType::Text), inParam("pClonaConexao", ParamType::Boolean)},
                ParamType::Boolean)
        .method("ExecutaDireto", {inParam("sPfComando", ParamType::Text)}, ParamType::Boolean)
        // The data set travels as {sql, params: [{n, t, v}]}, the provider parameters' form.
        .method("ExecutaDMLParam", {varParam("sdsPfDataset", ParamType::Variant)}, ParamType::Boolean)
        .method("ExecutaSQLString", {inParam("sPfComando", ParamType::Text)}, ParamType::Text)
        .method("ExecutaSQLInteger", {inParam("sPfComando", ParamType::Text)}, ParamType::Int32)
        .method("ExecutaSQLFloat", {inParam("sPfComando", ParamType::Text)}, ParamType::Double)
        .method("IniciaTransacao", {}, ParamType::Boolean)
        .method("ComitaTransacao", {}, ParamType::Boolean)
        .method("RollbackTransacao", {}, ParamType::Boolean)
        .method("GetMensagemErro", {}, ParamType::Text)
        .method("RetornaBanco", {}, ParamType::Text)
        .method("RetornaDatabase", {}, ParamType::Text)
        .method("RetornaUsuarioBanco", {}, ParamType::Text)
        .method("DataHoraBD", {}, ParamType::DateTime)
        .unpublished("AbreArqDat", {}, ParamType::Boolean)
        .unpublished("AbreArqIni", {}, ParamType::Boolean)
        .method("MostraMonitor", {inParam("pID", ParamType::Text), outParam("pFileStr", ParamType::Stream)},
                ParamType::Boolean)
        .method("ApplyUpdatesMem",
                {inParam("pDelta", ParamType::Variant), inParam("pTabela", ParamType::Text),
                 inParam("pMaxErro", ParamType::Int32)},
                ParamType::Boolean)
        .unpublished("AtribuiVariavel", {inParam("PVar", ParamType::Text)})
        .method("VerificaAtividadeCliente")
        .method("CriadmServer")
        .method("FechaSds", {inParam("pNomeSds", ParamType::Text)})
        .unpublished("RemoveListaConexao", {inParam("iPfConexao", ParamType::Int32)})
        .method("HabilitaMonitor", {inParam("pAtivar", ParamType::Boolean)})
        .method("SetMensagemErro", {inParam("sPfMensagemErro", ParamType::Text)})
        .provider(kDspConsulta, true)
        .provider(kDspSelRegistro, true)
        .provider(kDspEditSelRegistro, true)
        .provider(kDspExecutaDMLParamDS, true)
        .provider(kDspGravaRegistro, true)
        .provider(kDspMonitor, false);
}

// Adds the second class. Some names, such as DataHoraBD, MostraMonitor and HabilitaMonitor, exist
// in both classes as separate entries, and their signatures may differ: HabilitaMonitor takes a
// pID here but not in the connection class.
void adicionaClasseQxSS(rpc::Catalogue &catalogue) {
    // Kept in a variable because the two loops below add entries to the same class, which a single
    // chain could not do.
    rpc::Catalogue::ClassEntries entradas = catalogue.addClass(kClasseQxSS);
    entradas.unpublished("DSServerModuleCreate", {inParam("Sender", ParamType::Object)});
    // These handlers share one signature, a single DataSet parameter, so a handler with other
    // parameters needs an entry of its own. QLatin1String reads the names as Latin-1, which suits
    // plain ASCII identifiers.
    for (const char *evento :
         {"sdsPadraoAfterOpen", "sdsPadraoBeforeOpen", "sdsProcessoAfterOpen", "sdsRegistroAfterOpen",
          "sdsCampoAfterOpen", "sdsGruposAfterOpen", "sdsWSCamposAfterOpen", "sdsWSAfterOpen",
          "sdsParamAfterOpen", "sdsSAPEnvioAfterOpen", "sdsSAPRetornoAfterOpen", "sdsAgDiaAfterOpen",
          "sdsParSvcAfterOpen", "sdsMonitorAfterOpen"})
        entradas.unpublished(QLatin1String(evento), {inParam("DataSet", ParamType::DataSet)});
    // The direction of a parameter is part of the signature: RetornaValoresServer has no result
    // and hands its three values back through var parameters, while MostraMonitor returns a
    // Boolean and delivers the file through an out parameter.
    entradas
        .method("AgendaUmProcesso",
                {inParam("pProcesso", ParamType::Text), inParam("pHoraIni", ParamType::DateTime),
                 inParam("pDtHrAtual", ParamType::DateTime)},
                ParamType::Int32)
        .method("AgendouProcessos", {}, ParamType::Int32)
        .method("SetaNaoExecutados", {}, ParamType::Int32)
        .method("ConectaOrigem",
                {inParam("pBanco", ParamType::Text), inParam("pHost", ParamType::Text),
                 inParam("pDataBase", ParamType::Text), inParam("pUsuario", ParamType::Text),
                 inParam("pSenha", ParamType::Text)},
                ParamType::Boolean)
        .method("ObtemProximoID",
                {inParam("pID", ParamType::Text), inParam("pCodigoWS", ParamType::Text),
                 inParam("pNumeroDN", ParamType::Text)},
                ParamType::Text)
        .method("DataBD", {}, ParamType::DateTime)
        .method("DataHoraBD", {}, ParamType::DateTime)
        // The data packet of the server's connected-users table.
        .method("RetornaListaUsuariosServer", {}, ParamType::Variant)
        .method("MostraMonitor", {inParam("pID", ParamType::Text), outParam("pFileStr", ParamType::Stream)},
                ParamType::Boolean)
        .method("KickUser", {inParam("pUsuario", ParamType::Int32)})
        .method("HabilitaMonitor", {inParam("pAtivar", ParamType::Boolean), inParam("pID", ParamType::Text)})
        .method("RetornaValoresServer",
                {varParam("pMemoria", ParamType::Int32), varParam("pThreads", ParamType::Int32),
                 varParam("pHoraInicServer", ParamType::DateTime)})
        .method("CriaDMServer");
    // The list kProvedoresQxSS decides what is published, and kProvedoresQxSSComTexto only sets
    // the flag. A name in both gets true, a name in the first alone gets false, and a name in the
    // second alone is not published at all.
    for (const QString &provedor : kProvedoresQxSS)
        entradas.provider(provedor, kProvedoresQxSSComTexto.contains(provedor));
}

// The reference stays valid until the process ends, and callers share the one constant object.
const rpc::Catalogue &catalogoMestrio() {
    // A local static is built on the first call, and C++ guarantees that threads calling at the
    // same time wait for that one construction. The lambda allows the catalogue to be filled
    // before it becomes const.
    static const rpc::Catalogue catalogue = [] {
        rpc::Catalogue c;
        adicionaClasseConexao(c);
        adicionaClasseQxSS(c);
        return c;
    }();
    return catalogue;
}

}  // namespace qxs::server
