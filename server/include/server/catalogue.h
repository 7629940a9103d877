#pragma once

// The remote-method catalogue of the application server's classes, by wire name ("Class.Method"),
// parameter ordinals and types. The server's dispatcher and the client proxies are made from it.

#include <QString>

#include "rpc/catalogue.h"

namespace qxs::server {

inline const QString kClasseConexao = QStringLiteral("TdmConexaoMestrio");

// Providers of TdmConexaoMestrio.
inline const QString kDspConsulta = QStringLiteral("dspConsulta");
inline const QString kDspSelRegistro = QStringLiteral("dspSelRegistro");
inline const QString kDspEditSelRegistro = QStringLiteral("dspEditSelRegistro");
inline const QString kDspExecutaDMLParamDS = QStringLiteral("dspExecutaDMLParamDS");
inline const QString kDspGravaRegistro = QStringLiteral("dspGravaRegistro");
inline const QString kDspMonitor = QStringLiteral("dspMonitor");

// Adds TdmConexaoMestrio: its methods in the order of the client proxy, the event handlers and the
// methods that would let a client re-point or detach a connection as entries that are never callable,
// and its six providers.
void adicionaClasseConexao(rpc::Catalogue &catalogue);

// The catalogue of every class the server publishes.
const rpc::Catalogue &catalogoMestrio();

}  // namespace qxs::server
