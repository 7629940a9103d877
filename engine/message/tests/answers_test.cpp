// The engine's fixed one-line answers, and that a request's ID, DTD or name cannot break them.
#include <gtest/gtest.h>

#include "engine/message/qxc_modulos.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace {

using qxs::engine::TdmQxCModulos;

// Compares whole strings, so even a changed run of spaces between elements fails the test; a
// deliberate change of the format has to be made here too.
TEST(Answers, MetodoNaoImplementadoAndRetornaAvisoGolden) {
    qxs::testing::TempDir pasta;
    const TdmQxCModulos modulos(pasta.file("nada.ini"));
    EXPECT_EQ(
        modulos.MetodoNaoImplementado("7", "GetOrder", "WorkshopOrder"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">  "
        "<RESULT>"
        "    <RESPONSE NAME=\"GetOrder\" DTD=\"WorkshopOrder\" VERSION=\"1.1.1.0\" ID=\"7\">    </RESPONSE>"
        "  </RESULT>  <EXCEPTION>    <ERROR IDREFS=\"7\" LEVEL=\"Error\">      <CODE "
        "SRC=\"mainapp:testadr:alive\">DMS1003E</CODE>      <TEXT LANG=\"pt\">Método não implementado</TEXT>"
        "      <TOPIC REF=\"SUBSCRIBER\">WorkshopOrder</TOPIC>    </ERROR>  </EXCEPTION></MESSAGE>");
    // The %1 marks the place of the optional TOPIC element, so one text serves both expectations
    // below.
    const QString comTopico =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" "
        "VERSION=\"1.4.0.0\">  <RESULT>    <RESPONSE NAME=\"GetStock\" DTD=\"Parts\" "
        "VERSION=\"1.1.1.0\" ID=\"9\">    </RESPONSE>  </RESULT>  <EXCEPTION>    <ERROR "
        "IDREFS=\"9\" LEVEL=\"Information\">      <CODE SRC=\"Parts:chkreq.app\">DMS1111I</CODE>"
        "      <TEXT LANG=\"pt\">Nada encontrado</TEXT>%1    </ERROR>  </EXCEPTION></MESSAGE>";
    EXPECT_EQ(modulos.RetornaAviso("9", "GetStock", "Parts", "Information", "DMS1111I", "Nada encontrado",
                                   "PART", "123"),
              QString(comTopico).arg("      <TOPIC NAME=\"PART\">123</TOPIC>"));
    // An empty topic name drops the whole TOPIC element, even though the value 123 is still
    // passed.
    EXPECT_EQ(modulos.RetornaAviso("9", "GetStock", "Parts", "Information", "DMS1111I", "Nada encontrado", "",
                                   "123"),
              QString(comTopico).arg(""));
}

TEST(Answers, RequestValuesAreEscaped) {
    qxs::testing::TempDir pasta;
    const TdmQxCModulos modulos(pasta.file("nada.ini"));
    // Holds the characters that would end an attribute or open an entity or a tag if they were
    // written raw.
    const QString id = "a&b\"<c>";
    // The other arguments carry special characters as well, so one unescaped place in either
    // answer makes it malformed.
    const QString answers[] = {
        modulos.MetodoNaoImplementado(id, "N&\"", "D<\""),
        modulos.RetornaAviso(id, "N&\"", "D<\"", "E\"", "C&", "T<x>&", "K\"", "V<&"),
    };
    for (const QString &answer : answers) {
        EXPECT_TRUE(qxs::xml::isWellFormed(answer)) << answer.toStdString();
        pugi::xml_document doc;
        // ASSERT ends the test here, since the lookups below mean nothing without a parsed
        // document.
        ASSERT_TRUE(qxs::xml::load(doc, answer));
        // Reading the value back also catches double escaping, which is well-formed but would
        // return a&amp;b in place of a&b. The ID appears in two places, and each is checked.
        EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "//RESPONSE/@ID")), id);
        EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "//ERROR/@IDREFS")), id);
    }
}

}  // namespace
