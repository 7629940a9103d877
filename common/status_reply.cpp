/*
 * Builds the XML status answer, escaping its three texts so that they cannot break the markup, and
 * reads the host name from the system and the computer name from the environment.
 */
#include "common/status_reply.h"

#include <unistd.h>

#include <QByteArray>
#include <array>

#include "xml/xml.h"

namespace qxs::common {

namespace {
constexpr int kMaxHostName = 64;
}

QString MontaRespostaStatus(const QString &code, const QString &description, const QString &detail) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response>  <Status>    <Codigo>") +
           xml::escape(code) + QStringLiteral("</Codigo>    <Descricao>") + xml::escape(description) +
           QStringLiteral("</Descricao>    <Detalhe>") + xml::escape(detail) +
           QStringLiteral("</Detalhe>  </Status></Response>");
}

QString RetornaNomeHost() {
    std::array<char, 256> buffer{};
    // The last byte is kept out of the call and stays zero, so the text is terminated even if the
    // name gets truncated.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return QString();
    return QString::fromLocal8Bit(buffer.data()).left(kMaxHostName);
}

QString RetornaNomeComputador() {
    return qEnvironmentVariable("COMPUTERNAME");
}

}  // namespace qxs::common
