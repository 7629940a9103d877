#pragma once

// The text rules of a document's post and its send-log row, without a server: the warranty family's
// changes to the document and its answer, the file names, what the log row reads from the document, and
// the manual-send marker of a service order.

#include <QString>
#include <optional>

namespace qxs::services {

// Every "  <LO_NUMBER" (two blanks before the tag) becomes "<LO_NUMBER".
QString CorrigeLoNumber(const QString &documento);
// The text before the first "<EMP_REV_CON " followed by "</MESSAGE>"; unchanged without the marker.
QString RetiraEmpRevCon(const QString &documento);
// The text between the first "<CONVERSATION_ID>" and the first "</CONVERSATION_ID>"; nullopt unless both
// are there.
std::optional<QString> LeConversationID(const QString &resposta);

// A document code as part of a file name: every character other than A-Z, a-z, 0-9, ".", "_" and "-", and a
// leading ".", becomes "_".
QString CodigoNoNomeArquivo(const QString &codigo);
// process + "_" + code (as above) + "_" + the compact time + ".xml".
QString NomeArquivoDocumento(const QString &processo, const QString &codigo, const QString &dataHoraCompacta);

// The text after the first `VALUE=` and its opening double quote that follows the first occurrence of
// `nome` in the document, up to the next double quote (or the end); nullopt without them.
std::optional<QString> LeValorDocumento(const QString &documento, const QString &nome);
// The dealer of a send-log row: the 5 characters after `VALUE="` following the first "DEALER"; the
// engine's dealer when the document has none.
QString DealerDoDocumento(const QString &documento, const QString &dealerDoModulo);
// The service order's number: the text after the first "C" of the identifier value (the whole value
// without one); for processes other than "WAPDO", "WAPPO" and "WAPSC" every "G", "E", "R", "I", "X" and "B"
// is removed, in either case.
QString NumeroOrdemServico(const QString &valorIdentificador, const QString &processo);
// Whether a send answers the manual request marked on the order: 1 and "OSVSD"; 2 and "WAPPO" or "WAPDO";
// 3, "WAPSC" and status "Closed"; 4, "WAPSC" and "Deleted".
bool EnvioManual(int marcador, const QString &processo, const QString &status);

// The family of a web-service code: "PMB" (1, 2), "OSV" (3, 4, 8), "WPR" (5, 6, 7); empty for another.
QString FamiliaDoServico(int codigoWS);

}  // namespace qxs::services
