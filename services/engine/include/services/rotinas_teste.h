#pragma once

// The alive tests' texts and judgements, without a server: the two probe messages, the rules that judge
// an endpoint's answer by the endpoint's name, the collector's version in its alive reply, and the
// heartbeat line.

#include <QString>

#include "rtl/datetime.h"

namespace qxs::services {

// The vendor text of the collector's alive reply.
inline const QString kFornecedorCollector = QStringLiteral("Qorv Zovareda e Zivazeredir");
inline const QString kVersaoNula = QStringLiteral("0.0.0.0");

// The plain AliveTest probe; lines joined by CR LF, none after the last.
QString MensagemTesteSimples();
// The claim service's probe for a dealer.
QString MensagemTesteGarantia(const QString &dealer);
// The claim service's probe is for addresses holding "MSH.tv" in exact case.
QString MensagemTesteEndpoint(const QString &endereco, const QString &dealer);
// Whether a non-empty answer passes a rule of an endpoint name the address holds (names compared without
// case, answers with case): OrderServiceCentral.tv, Pramelbox.tv, MSH.tv, OrderServiceParts.tv.
bool RespostaTesteValida(const QString &endereco, const QString &resposta);
// The collector probe's judgement: true when the vendor text is there; the version is read from the
// nearest "VERSION" before it (at most 10 characters up to a double quote, else empty), "0.0.0.0" when
// there is none or the vendor text is missing.
bool LeVersaoCollector(const QString &resposta, QString &versao);

// The heartbeat file's line: "dd-mm-yy HH:nn:ss - OK" + CR LF, the colons the format settings' time
// separator.
QString LinhaArquivoOK(rtl::DateTime quando);

}  // namespace qxs::services
