#pragma once

#include <QString>

// The status reply (the short XML text in which a service states the outcome of a command) and the two
// machine names of an alive answer.
namespace qxs::common {

inline const QString kStatusSucesso = QStringLiteral("0000");
inline const QString kStatusErroOrdemServico = QStringLiteral("9000");

// One line: declaration, Response/Status with Codigo, Descricao and Detalhe. The three texts are
// XML-escaped (a driver message holding "<" keeps the reply well-formed).
QString MontaRespostaStatus(const QString &code, const QString &description, const QString &detail);

// The host name as the sockets layer reports it, at most 64 characters; empty when it cannot be read.
QString RetornaNomeHost();

// The environment variable COMPUTERNAME; empty when it is not set.
QString RetornaNomeComputador();

}  // namespace qxs::common
