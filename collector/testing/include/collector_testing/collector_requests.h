#pragma once

#include <QByteArray>
#include <QString>

// Multi-line XMLMSG requests as the automaker posts them (the error reply copies request lines, so the
// line breaks matter).
namespace qxs::collector::testing {

inline QString pedidoXml(const QString &dtd, const QString &name, const QString &id, const QString &dealer,
                         const QString &extraParams = QString()) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
               "  <HEADER>\r\n"
               "    <AUTHENTICATION_TOKEN e-dtype=\"string\">segredo-do-fabricante</AUTHENTICATION_TOKEN>\r\n"
               "  </HEADER>\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"%2\" DTD=\"%1\" VERSION=\"1.0.0.0\" ID=\"%3\">\r\n"
               "      <PARAM NAME=\"COUNTRY_CODE\" VALUE=\"BRA\"/>\r\n"
               "      <PARAM NAME=\"DEALER\" VALUE=\"%4\"/>\r\n"
               "%5"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(dtd, name, id, dealer, extraParams);
}

// An asynchronous reply of the automaker to a warranty document: a NOTIFICATION (or a RESPONSE) whose
// COMMAND carries the conversation's header.
inline QString notificacaoXml(const QString &conversationId, const QString &extra,
                              bool comoResposta = false) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
               "  <HEADER>\r\n"
               "    <CONVERSATION_ID>%1</CONVERSATION_ID>\r\n"
               "    <AUTHENTICATION_TOKEN>segredo-do-fabricante</AUTHENTICATION_TOKEN>\r\n"
               "  </HEADER>\r\n"
               "  <COMMAND><ORDER_REF>4711</ORDER_REF></COMMAND>\r\n"
               "  %2\r\n"
               "%3"
               "</MESSAGE>\r\n")
        .arg(conversationId,
             comoResposta ? QStringLiteral("<RESULT><RESPONSE NAME=\"ProcessOrder\"/></RESULT>")
                          : QStringLiteral("<NOTIFICATION><CATEGORY>claim</CATEGORY></NOTIFICATION>"),
             extra);
}

}  // namespace qxs::collector::testing
