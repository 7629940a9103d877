// The text rules of posting, the send-log row, the alive tests and the answer decoding.

#include <gtest/gtest.h>

#include "rtl/datetime.h"
#include "services/postagem.h"
#include "services/rotinas_postagem.h"
#include "services/rotinas_teste.h"

namespace qxs::services {
namespace {

TEST(RotinasPostagem, WarrantyChangesToTheDocumentAndItsAnswer) {
    // The four blanks before LO_NUMBER are deliberate: CorrigeLoNumber has to bring them down to
    // two and leave the rest of the document alone.
    const QString doc =
        "<?xml?>\r\n<MESSAGE>\r\n    <LO_NUMBER V=\"1\"/>\r\n  <EMP_REV_CON "
        "EMPRESA=\"1\"/>\r\n</MESSAGE>\r\n";
    EXPECT_EQ(
        CorrigeLoNumber(doc),
        "<?xml?>\r\n<MESSAGE>\r\n  <LO_NUMBER V=\"1\"/>\r\n  <EMP_REV_CON EMPRESA=\"1\"/>\r\n</MESSAGE>\r\n");
    // The closing tag keeps the marker's indentation and has no line break after it.
    EXPECT_EQ(RetiraEmpRevCon(doc), "<?xml?>\r\n<MESSAGE>\r\n    <LO_NUMBER V=\"1\"/>\r\n  </MESSAGE>");
    // The marker must match as a whole element name, so a longer name that merely begins with it
    // leaves the document unchanged.
    EXPECT_EQ(RetiraEmpRevCon("<MESSAGE><EMP_REV_CONX/></MESSAGE>"), "<MESSAGE><EMP_REV_CONX/></MESSAGE>");

    // The first element wins when there are several. Without a closing tag, or with an attribute
    // in the opening tag, there is no value at all, which nullopt keeps apart from an empty one.
    EXPECT_EQ(
        LeConversationID("<A><CONVERSATION_ID>c1</CONVERSATION_ID><CONVERSATION_ID>c2</CONVERSATION_ID>"),
        QString("c1"));
    EXPECT_EQ(LeConversationID("<CONVERSATION_ID>sem fim"), std::nullopt);
    EXPECT_EQ(LeConversationID("<CONVERSATION_ID e-dtype=\"string\">x</CONVERSATION_ID>"), std::nullopt);
}

TEST(RotinasPostagem, FileNamesStayInTheirFolder) {
    // Letters with accents, slashes, backslashes, colons and asterisks each become "_". A point is
    // replaced only at the start of the name, so ".." turns into "_." and "../../etc/passwd" into
    // "_._.._etc_passwd", which has no separator left and cannot lead to another folder.
    const struct {
        const char *codigo;
        const char *nome;
    } casos[] = {
        {"DN01234C123E", "DN01234C123E"},
        {"a/b", "a_b"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"..", "_."},
        {".oculto", "_oculto"},
        {"x\\y:z*", "x_y_z_"},
        {"ção", "__o"},
        {"", ""},
    };
    for (const auto &c : casos) EXPECT_EQ(CodigoNoNomeArquivo(c.codigo), QString(c.nome)) << c.codigo;
    EXPECT_EQ(NomeArquivoDocumento("OSVSD", "a/b", "20260102030405006"), "OSVSD_a_b_20260102030405006.xml");
}

TEST(RotinasPostagem, WhatTheLogRowReadsFromTheDocument) {
    const QString doc = "<DEALER_ID VALUE=\"01234\"/><X STATUS_CODE=\"1\"/><S VALUE=\"Closed\"/>";
    // The dealer comes from the VALUE that follows DEALER. A VALUE standing before it does not
    // count, and without a usable one the second argument is returned.
    EXPECT_EQ(DealerDoDocumento(doc, "99999"), "01234");
    EXPECT_EQ(DealerDoDocumento("<D VALUE=\"1\"/><DEALER/>", "99999"), "99999");
    EXPECT_EQ(DealerDoDocumento("<X/>", "99999"), "99999");
    // The name is searched as plain text, and the next VALUE after it is taken. Here "STATUS" is
    // found within STATUS_CODE, and the value comes from the following element, "Closed".
    EXPECT_EQ(LeValorDocumento(doc, "STATUS"), QString("Closed"));
    // A value whose closing quote is missing runs to the end of the text.
    EXPECT_EQ(LeValorDocumento("<STATUS VALUE=\"sem fim", "STATUS"), QString("sem fim"));
    EXPECT_EQ(LeValorDocumento(doc, "NADA"), std::nullopt);

    // The number is what follows the "C" of the identifier, or the whole identifier when it has
    // none. For OSVSD the letters inside it are removed, so "12G3E4R5I6X7B8g9" gives "123456789";
    // the WAP processes in the table keep them, and "12G3" stays as it is.
    const struct {
        const char *identificador;
        const char *processo;
        const char *numero;
    } ordens[] = {
        {"DN01234C00123", "OSVSD", "00123"}, {"DN1C12G3E4R5I6X7B8g9", "OSVSD", "123456789"},
        {"DN1C12G3", "WAPDO", "12G3"},       {"DN1C12G3", "WAPPO", "12G3"},
        {"DN1C12G3", "WAPSC", "12G3"},       {"777", "OSVSD", "777"},
    };
    for (const auto &o : ordens)
        EXPECT_EQ(NumeroOrdemServico(o.identificador, o.processo), QString(o.numero)) << o.identificador;
}

TEST(RotinasPostagem, ManualSendMarkerAndFamilies) {
    // Marker and process must belong together: 1 goes with OSVSD, 2 with WAPPO and WAPDO. Markers
    // 3 and 4 go with WAPSC and also depend on the status, "Closed" for 3 and "Deleted" for 4.
    // Markers 0 and 5 never mean a manual send here.
    const struct {
        int marcador;
        const char *processo;
        const char *status;
        bool manual;
    } casos[] = {
        {1, "OSVSD", "", true},         {1, "OSVAT", "", false},       {2, "WAPPO", "", true},
        {2, "WAPDO", "", true},         {2, "OSVSD", "", false},       {3, "WAPSC", "Closed", true},
        {3, "WAPSC", "Deleted", false}, {4, "WAPSC", "Deleted", true}, {4, "WAPSC", "closed", false},
        {0, "OSVSD", "", false},        {5, "WAPSC", "Closed", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(EnvioManual(c.marcador, c.processo, c.status), c.manual) << c.marcador << c.processo;
    // The index is the service number, so the order of this list matters. Numbers 0 and 9 lie
    // outside the known services and give an empty family.
    const char *familias[] = {"", "PMB", "PMB", "OSV", "OSV", "WPR", "WPR", "WPR", "OSV", ""};
    for (int ws = 0; ws <= 9; ++ws) EXPECT_EQ(FamiliaDoServico(ws), QString(familias[ws])) << ws;
}

TEST(RotinasTeste, ProbeTextsToTheByte) {
    EXPECT_EQ(
        MensagemTesteSimples(),
        "<?xml version=\"1.0\" ?>\r\n<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.0\">\r\n\t<COMMAND>\r\n\t\t<REQUEST "
        "NAME=\"AliveTest\" DTD=\"\" VERSION=\"\" ID=\"1\" />\r\n\t</COMMAND>\r\n</MESSAGE>");
    // The dealer is written between "BR" and "0", so "12345" appears as "BR123450". Line breaks
    // and tabs are part of the expected text.
    EXPECT_EQ(
        MensagemTesteGarantia("12345"),
        "<?xml version=\"1.0\" ?>\r\n<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n<HEADER>\r\n<FROM>\r\n"
        "<PARTY_ID TYPE=\"dmstv\">dmstv:dealer:BR123450:ClaimProcessing</PARTY_ID>\r\n</FROM>\r\n<TO>\r\n"
        "<PARTY_ID TYPE=\"dmstv\">dmstv:oem:kelst:WarrantyProcessing</PARTY_ID>\r\n</TO>\r\n"
        "<CPA_ID>cpa:dms:pelq:2.1.0.0</CPA_ID>\r\n</HEADER>\r\n\t<COMMAND>\r\n\t\t<REQUEST "
        "NAME=\"AliveTest\" "
        "DTD=\"\" VERSION=\"\" ID=\"1\" />\r\n\t</COMMAND>\r\n</MESSAGE>");
    // The address decides which message is used, and "MSH.tv" must match in exact case.
    EXPECT_EQ(MensagemTesteEndpoint("http://h/MSH.tv/x", "1"), MensagemTesteGarantia("1"));
    EXPECT_EQ(MensagemTesteEndpoint("http://h/msh.tv/x", "1"), MensagemTesteSimples());
}

TEST(RotinasTeste, CollectorVersionFromItsReply) {
    const struct {
        const char *resposta;
        bool ativo;
        const char *versao;
    } casos[] = {
        {"<MESSAGE VERSION=\"1.0\"><APPLICATION HOSTNAME=\"h\" NAME=\"Colektra\" VERSION=\"1.0.0.4\" "
         "VENDOR=\"Qorv "
         "Zovareda e Zivazeredir Veza\"/>",
         true, "1.0.0.4"},
        {"<A VERSION=\"1234567890\" VENDOR=\"Qorv Zovareda e Zivazeredir\"/>", true, ""},
        {"<A VERSION=\"123456789\" VENDOR=\"Qorv Zovareda e Zivazeredir\"/>", true, "123456789"},
        {"<A VENDOR=\"Qorv Zovareda e Zivazeredir\"/><B VERSION=\"2\"/>", true, "0.0.0.0"},
        {"<A VERSION=\"1.0.0.4\" VENDOR=\"Outro\"/>", false, "0.0.0.0"},
    };
    for (const auto &c : casos) {
        // Starting from a junk text shows that the call sets the version in each case, also when
        // it returns false.
        QString versao = "lixo";
        EXPECT_EQ(LeVersaoCollector(c.resposta, versao), c.ativo) << c.resposta;
        EXPECT_EQ(versao, QString(c.versao)) << c.resposta;
    }
}

TEST(RotinasTeste, HeartbeatLine) {
    // The year has two digits and the 8 milliseconds are dropped.
    EXPECT_EQ(LinhaArquivoOK(rtl::encodeDateTime(2026, 3, 4, 5, 6, 7, 8)), "04-03-26 05:06:07 - OK\r\n");
}

TEST(Postagem, AnswersAreDecodedByCharsetDeclarationUtf8OrWindows1252) {
    // The rows follow the order of decisions: the charset of the content type, then the XML
    // declaration, then UTF-8 if the bytes are valid, and finally Windows-1252. An unknown
    // charset, or a UTF-8 label on bytes that are not UTF-8, falls through to the later steps.
    // Byte 80 is the euro sign in Windows-1252 but a control character in ISO-8859-1, so that row
    // tells the two apart. A byte-order mark is not part of the text.
    const struct {
        const char *nome;
        QByteArray corpo;
        QByteArray tipo;
        QString texto;
    } casos[] = {
        {"charset of the content type", "<a>\xE7</a>", "text/xml; charset=ISO-8859-1", "<a>ç</a>"},
        {"quoted charset", "<a>\xC3\xA7</a>", "text/xml; charset=\"utf-8\"", "<a>ç</a>"},
        {"the declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE7</a>", "text/xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ç</a>"},
        {"valid UTF-8", "<a>\xC3\xA7</a>", "", "<a>ç</a>"},
        {"Windows-1252", "<a>\x80\xE7</a>", "", "<a>€ç</a>"},
        {"a byte-order mark", "\xEF\xBB\xBF<a/>", "", "<a/>"},
        {"an unknown charset", "<a>\xC3\xA7</a>", "text/xml; charset=nada-disso", "<a>ç</a>"},
        {"UTF-8 named but not valid", "<a>\xE7</a>", "text/xml; charset=utf-8", "<a>ç</a>"},
    };
    for (const auto &c : casos) EXPECT_EQ(DecodificaResposta(c.corpo, c.tipo), c.texto) << c.nome;
}

}  // namespace
}  // namespace qxs::services
