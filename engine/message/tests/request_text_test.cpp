// The request text of one statement: golden texts with and without a connection, escaped settings, and
// statements that hold "]]>".
#include <gtest/gtest.h>

#include "engine/message/qxc_modulos.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace {

using qxs::engine::TdmQxCModulos;

// Checks the XML text that MontaComandoSOAP builds from ini settings and one SQL statement,
// without sending it. A [CONEXAO] section adds a Conexao block between the identification and the
// statement; without the section the block is left out. One test compares whole texts, the other
// reads values back through leNo.
QString iniCom(const qxs::testing::TempDir &pasta, const QByteArray &conexao) {
    return pasta.write("QxC.ini", "[IDENTIFICACAO]\r\nUSER=motor\r\nPASSWD=tok\r\n" + conexao);
}

QString leNo(const QString &texto, const char *caminho) {
    pugi::xml_document doc;
    EXPECT_TRUE(qxs::xml::load(doc, texto)) << texto.toStdString();
    return qxs::xml::textOf(qxs::xml::selectFirst(doc, QString::fromLatin1(caminho)));
}

TEST(MontaComandoSOAP, GoldenWithAndWithoutConexao) {
    qxs::testing::TempDir pasta;
    const TdmQxCModulos semConexao(iniCom(pasta, ""));
    EXPECT_EQ(
        semConexao.MontaComandoSOAP("select 1 from RDB$DATABASE"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Request>  <Identificacao>    <User>motor</User>    "
        "<Token>tok</Token>  </Identificacao>  <Requisicao>    <Comando><![CDATA[select 1 from "
        "RDB$DATABASE]]></Comando>  </Requisicao></Request>");

    // Overwrites the QxC.ini that semConexao was built from, whose check is finished by now.
    const TdmQxCModulos comConexao(iniCom(
        pasta,
        "[CONEXAO]\r\nTIPO=INTERBASE\r\nHOST=srv\r\nBANCO=/d/qxs.fdb\r\nUSUARIO=SYSDBA\r\nSENHA=s\r\n"));
    EXPECT_EQ(
        comConexao.MontaComandoSOAP("x"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Request>  <Identificacao>    <User>motor</User>    "
        "<Token>tok</Token>  </Identificacao>  <Conexao>    <Tipo>INTERBASE</Tipo>    <Host>srv</Host>    "
        "<Banco>/d/qxs.fdb</Banco>    <Usuario>SYSDBA</Usuario>    <Senha>s</Senha>  </Conexao>  "
        "<Requisicao>    <Comando><![CDATA[x]]></Comando>  </Requisicao></Request>");
}

TEST(MontaComandoSOAP, SettingsAreEscapedAndTheStatementStaysWhole) {
    qxs::testing::TempDir pasta;
    const TdmQxCModulos modulos(pasta.write(
        "QxC.ini",
        "[IDENTIFICACAO]\r\nUSER=<eu>\r\nPASSWD=t&k\"\r\n[CONEXAO]\r\nTIPO=IB\r\nSENHA=a<b&c\r\n"));
    // The statement travels in CDATA, which a plain "]]>" would end early. It holds that sequence
    // twice, once after further brackets, and also text that looks like a tag.
    const QString statement = "select * from T where X = ']]>' and Y = ']]]]>' -- <Comando>";
    const QString request = modulos.MontaComandoSOAP(statement);
    EXPECT_EQ(leNo(request, "/Request/Conexao/Senha"), "a<b&c");
    EXPECT_EQ(leNo(request, "/Request/Identificacao/User"), "<eu>");
    EXPECT_EQ(leNo(request, "/Request/Identificacao/Token"), "t&k\"");
    // Reading the request back must join any split CDATA sections into the same statement.
    EXPECT_EQ(leNo(request, "/Request/Requisicao/Comando"), statement);
    EXPECT_TRUE(qxs::xml::isWellFormed(request));
}

}  // namespace
