#pragma once

// The remote-method catalogue of the application server's classes, by wire name ("Class.Method"),
// parameter ordinals and types. The server's dispatcher and the client proxies are made from it.

#include <QString>
#include <QStringList>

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

inline const QString kClasseQxSS = QStringLiteral("TdmQxSS");

// Providers of TdmQxSS over the integration tables, in the order of the server class.
inline const QStringList kProvedoresQxSS{
    QStringLiteral("dspProcesso"),     QStringLiteral("dspRegistro"), QStringLiteral("dspCampo"),
    QStringLiteral("dspGrupos"),       QStringLiteral("dspWSCampos"), QStringLiteral("dspWS"),
    QStringLiteral("dspWSC"),          QStringLiteral("dspAgenda"),   QStringLiteral("dspExcAgenda"),
    QStringLiteral("dspProcComb"),     QStringLiteral("dspGrCampos"), QStringLiteral("dspAgDia"),
    QStringLiteral("dspParSvc"),       QStringLiteral("dspParam"),    QStringLiteral("dspSAPEnvio"),
    QStringLiteral("dspSAPRetorno"),   QStringLiteral("dspPrep1"),    QStringLiteral("dspPrep2"),
    QStringLiteral("dspPrep3"),        QStringLiteral("dspMonitor"),  QStringLiteral("dspGenerico"),
    QStringLiteral("dspGenericoI"),    QStringLiteral("dspComando"),  QStringLiteral("dspAuxProcessos"),
    QStringLiteral("dspAuxRegistros"), QStringLiteral("dspOrigem")};
// Those of them that take the client's statement.
inline const QStringList kProvedoresQxSSComTexto{
    QStringLiteral("dspRegistro"),     QStringLiteral("dspAgDia"),   QStringLiteral("dspGenerico"),
    QStringLiteral("dspGenericoI"),    QStringLiteral("dspComando"), QStringLiteral("dspAuxProcessos"),
    QStringLiteral("dspAuxRegistros"), QStringLiteral("dspOrigem")};

// Adds TdmConexaoMestrio: its methods in the order of the client proxy, the event handlers and the
// methods that would let a client re-point or detach a connection as entries that are never callable,
// and its six providers.
void adicionaClasseConexao(rpc::Catalogue &catalogue);

// Adds TdmQxSS: its methods in the order of the client proxy (the event handlers as entries that are never
// callable) and its providers.
void adicionaClasseQxSS(rpc::Catalogue &catalogue);

// The catalogue of every class the server publishes.
const rpc::Catalogue &catalogoMestrio();

}  // namespace qxs::server
