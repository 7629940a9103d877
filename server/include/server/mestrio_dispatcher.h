#pragma once

// The server's dispatcher: the catalogue with a handler for every published method and provider of the
// server classes.

#include <memory>

#include "rpc/dispatcher.h"
#include "server/conexao_mestrio.h"

namespace qxs::server {

// Binds TdmConexaoMestrio (one instance per session, made with the environment, which must outlive the
// dispatcher's sessions).
void ligaClasseConexao(rpc::Dispatcher &dispatcher, const AmbienteServidor &ambiente);

// Binds TdmQxSS in the same way.
void ligaClasseQxSS(rpc::Dispatcher &dispatcher, const AmbienteServidor &ambiente);

// The dispatcher of every class the server publishes, verified.
std::shared_ptr<rpc::Dispatcher> criaDispatcher(const AmbienteServidor &ambiente);

}  // namespace qxs::server
