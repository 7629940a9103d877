/*
 * Pins the status reply down to its blanks, then parses a reply back to show that markup
 * characters survive as plain text. It also checks the two machine name routines, one against Qt's
 * host name and the other against the environment.
 */
#include <gtest/gtest.h>

#include <QHostInfo>
#include <cstdlib>

#include "common/status_reply.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

TEST(StatusReply, ExactText) {
    // The reply is a single line: the indentation blanks are there but no line breaks. Null texts
    // give empty elements, which are not left out.
    EXPECT_EQ(MontaRespostaStatus(QStringLiteral("9000"), QString(), QString()),
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response>  <Status>    <Codigo>9000</Codigo>"
                  "    <Descricao></Descricao>    <Detalhe></Detalhe>  </Status></Response>"));
    EXPECT_EQ(MontaRespostaStatus(QStringLiteral("0000"), QStringLiteral("OK"), QStringLiteral("Ação")),
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response>  <Status>    <Codigo>0000</Codigo>"
                  "    <Descricao>OK</Descricao>    <Detalhe>Ação</Detalhe>  </Status></Response>"));
}

TEST(StatusReply, TextsAreEscapedAndReadBack) {
    const QString reply = MontaRespostaStatus(
        QStringLiteral("9000"), QStringLiteral("ORA-00904: \"X\" < 1 & 2"), QStringLiteral("<b>"));
    ASSERT_TRUE(qxs::xml::isWellFormed(reply));
    pugi::xml_document doc;
    ASSERT_TRUE(qxs::xml::load(doc, reply));
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, QStringLiteral("/Response/Status/Descricao"))),
              QStringLiteral("ORA-00904: \"X\" < 1 & 2"));
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, QStringLiteral("/Response/Status/Detalhe"))),
              QStringLiteral("<b>"));
}

TEST(StatusReply, MachineNames) {
    // The host name is cut to at most 64 characters.
    EXPECT_EQ(RetornaNomeHost(), QHostInfo::localHostName().left(64));
    EXPECT_FALSE(RetornaNomeHost().isEmpty());
    ::unsetenv("COMPUTERNAME");
    // The variable is cleared first, since an inherited value would break this check, and cleared
    // again at the end because the environment belongs to the whole process.
    EXPECT_EQ(RetornaNomeComputador(), QString());
    ::setenv("COMPUTERNAME", "DEALER-01", 1);
    EXPECT_EQ(RetornaNomeComputador(), QStringLiteral("DEALER-01"));
    ::unsetenv("COMPUTERNAME");
}
