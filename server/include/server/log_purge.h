#pragma once

// The purge of QXS_LOG: rows older than the rows' age are deleted (except those of the protected services,
// rows without a service included), documents older than the documents' age are emptied; each step handles
// at most the row limit, the cut-off moving back until the count fits. Counts are read through the
// instance's dspConsulta (column REGISTROS), changes run through ExecutaDireto, dates are date literals of
// the configured database kind.

#include <QString>

#include "rtl/datetime.h"
#include "server/conexao_mestrio.h"
#include "server/server_timers.h"

namespace qxs::server {

// The conditions of the two steps for a cut-off.
QString condicaoRegistrosAntigos(rtl::DateTime corte, const QString &banco);
QString condicaoDocumentosAntigos(rtl::DateTime corte, const QString &banco);

// Runs the purge on the instance (connected and opened here, closed at the end). False when the database
// did not open (nothing was changed). Throws on any other failure, with the failure's text.
bool ExpurgaLog(TdmConexaoMestrio &instancia, const TemposServidor &tempos, rtl::DateTime agora);

}  // namespace qxs::server
