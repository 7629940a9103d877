#pragma once

#include <QString>
#include <QStringList>

#include "common/string_routines.h"

// The acknowledgements that "/ClaimProcessing" gives the automaker's notifications and responses, and the
// error indicators (QXS_PARAMETROS_SERVICO.INDICATIVO_ERRO) that mark the originating warranty command
// failed.
namespace qxs::collector {

// Replaces the COMMAND element of a notification or response.
inline const QString kConfirmacaoAceite =
    QStringLiteral("<NOTIFICATION> <CATEGORY>mshAccept</CATEGORY></NOTIFICATION>");
// Replaces the COMMAND element of a body that holds neither a request nor a response.
inline const QString kConfirmacaoProcessamento = QStringLiteral(
    "<NOTIFICATION>  <CATEGORY>processReply</CATEGORY>  <REASON>success</REASON></NOTIFICATION>");

// The body with its first COMMAND element (tags included; "ns2:COMMAND" too) replaced by the text at every
// occurrence of that element's text, in any case. A body without a COMMAND element is returned unchanged.
QString MontaConfirmacao(const QString &body, const QString &confirmacao, common::ClosingTag closing);

// The tokens of an INDICATIVO_ERRO value (trimmed first): the texts between each "<" and the next ">", each
// ">" looked for at most 200 characters past its "<"; the scan stops at a "<" without such a ">".
// "<A><B>" gives A and B; "<A><B" gives A.
QStringList TokensIndicativoErro(const QString &indicativo);

// True when a non-empty token occurs in the text (case-sensitive).
bool ContemIndicativoErro(const QString &text, const QStringList &tokens);

}  // namespace qxs::collector
