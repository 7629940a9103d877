/*
 * Runs a stored layout through the whole answer path and checks the XML that comes out.
 * MarcaLoopsLayout marks the repeating groups, expandMarkedLayout fills them with rows from
 * rowValue, and MontaXmlLayout turns the filled text into XML, which is then parsed and queried.
 * One test uses two rows per group, the other none.
 */
#include <gtest/gtest.h>

#include "common/layout_routines.h"
#include "layout_expansion.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

namespace {

// The stored output of a customer answer: the main group PRINCIPAL with a nested group VEICULOS, an
// attribute from a column, an optional element and an empty container.
const char *const kStored =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\\r\n"
    "1|0|0[$]/MESSAGE;;;0;;;S\\\r\n"
    "2|1|0[$]/MESSAGE/RESULT;;;0;;;S\\\r\n"
    "3|2|0[$]/MESSAGE/RESULT/RESPONSE;;NAME=GetCustomer|ID=<OU>PEDIDO</OU>;0;;;S\\\r\n"
    "4|3|0[$]/MESSAGE/RESULT/RESPONSE/DATA;;;0;;;S\\\r\n"
    "5|4|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL;;;1;CODIGO_CLIENTE;;N\\\r\n"
    "6|5|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER;;CODE=<OU>CODIGO_CLIENTE</OU>;0;;;S\\\r\n"
    "7|6|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/NAME;<OU>NOME</OU>;;0;;;S\\\r\n"
    "8|6|1[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/EMAIL;<OU>EMAIL</OU>;;0;;;N\\\r\n"
    "9|6|2[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/VEHICLES;;;0;;##VALOR_VAZIO##;S\\\r\n"
    "10|9|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/VEHICLES/VEICULOS;;;1;CHASSI;;N\\\r\n"
    "11|10|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/VEHICLES/VEICULOS/VEHICLE;;VIN=<OU>CHASSI</"
    "OU>|"
    "PLATE=<OU>PLACA</OU>;0;;;S\\\r\n"
    "12|11|0[$]/MESSAGE/RESULT/RESPONSE/DATA/PRINCIPAL/CUSTOMER/VEHICLES/VEICULOS/VEHICLE/MODEL;<OU>MODELO</"
    "OU>;;0;"
    "##VALOR_VAZIO##;S\\\r\n"
    "13|2|1[$]/MESSAGE/RESULT/STATUS;OK;;0;;;S\\\r\n";

// Supplies made-up column values that show where they came from: CODIGO_CLIENTE in row 1 of
// PRINCIPAL gives "CODIGO_CLIENTE-P1", from the column, the first letter of the group and the row.
// EMAIL and MODELO are blank after row 0 and PLACA in every row, which exercises the handling of
// blank values.
QString rowValue(const QString &loop, int row, const QString &column) {
    if (column == QStringLiteral("EMAIL"))
        return row == 0 ? QStringLiteral("a@b.c") : QStringLiteral("##ERRO_BRANCO##");
    if (column == QStringLiteral("PLACA")) return QStringLiteral("##ERRO_BRANCO##");
    if (column == QStringLiteral("MODELO"))
        return row == 0 ? QStringLiteral("Gol") : QStringLiteral("##ERRO_BRANCO##");
    return column + u'-' + loop.left(1) + QString::number(row);
}

}  // namespace

TEST(LayoutAnswer, NestedGroupsAttributesAndEmptyElementsParseBack) {
    const QString marked = MarcaLoopsLayout(QString::fromUtf8(kStored));
    // The opening marker carries the group name with its letter and the key column CHASSI. The
    // path after it has lost the PRINCIPAL and VEICULOS steps, which name groups and not elements
    // of the answer.
    ASSERT_TRUE(
        marked.contains(QStringLiteral("#LOOPINI;VEICULOS|N;CHASSI\\\r\n/MESSAGE/RESULT/RESPONSE/DATA/"
                                       "CUSTOMER/VEHICLES/VEHICLE;")));
    // The keys repeat the name and letter of the markers. Two customers with two vehicles each
    // give the 4 VEHICLE elements counted below.
    const QString filled = qxs::common::testing::expandMarkedLayout(
        marked, {{QStringLiteral("PRINCIPAL|S"), 2}, {QStringLiteral("VEICULOS|N"), 2}}, rowValue);
    const QString answer = MontaXmlLayout(filled);
    // Stops the test here on malformed output and prints the answer, since the queries below need
    // a parsed document.
    ASSERT_TRUE(qxs::xml::isWellFormed(answer)) << answer.toStdString();

    pugi::xml_document doc;
    ASSERT_TRUE(qxs::xml::load(doc, answer));
    const auto count = [&doc](const char *xpath) {
        return qxs::xml::select(doc, QString::fromUtf8(xpath)).size();
    };
    const auto text = [&doc](const char *xpath) {
        return qxs::xml::textOf(qxs::xml::selectFirst(doc, QString::fromUtf8(xpath)));
    };
    EXPECT_EQ(count("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER"), 2u);
    EXPECT_EQ(count("//PRINCIPAL | //VEICULOS"), 0u);
    EXPECT_EQ(text("/MESSAGE/RESULT/RESPONSE/@NAME"), QStringLiteral("GetCustomer"));
    EXPECT_EQ(text("/MESSAGE/RESULT/RESPONSE/@ID"), QString());  // a slot left unfilled reads as blank
    // XPath counts from 1 and rowValue from 0, so CUSTOMER[2] holds row 1.
    EXPECT_EQ(text("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER[2]/@CODE"), QStringLiteral("CODIGO_CLIENTE-P1"));
    EXPECT_EQ(text("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER[1]/NAME"), QStringLiteral("NOME-P0"));
    // The optional e-mail is left out where it came out blank.
    EXPECT_EQ(count("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER[1]/EMAIL"), 1u);
    EXPECT_EQ(count("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER[2]/EMAIL"), 0u);
    // Two vehicles per customer; a blank attribute item is dropped, the empty model opens and closes.
    EXPECT_EQ(count("/MESSAGE/RESULT/RESPONSE/DATA/CUSTOMER/VEHICLES/VEHICLE"), 4u);
    EXPECT_EQ(count("//VEHICLE/@PLATE"), 0u);
    // Vehicle rows start again at 0 inside a customer, which is why the first vehicle carries V0.
    EXPECT_EQ(text("//CUSTOMER[1]/VEHICLES/VEHICLE[1]/@VIN"), QStringLiteral("CHASSI-V0"));
    EXPECT_EQ(text("//CUSTOMER[1]/VEHICLES/VEHICLE[1]/MODEL"), QStringLiteral("Gol"));
    // The index applies within each parent, so this selects the second vehicle of both customers:
    // 2 elements, present although their text is blank.
    EXPECT_EQ(count("//VEHICLE[2]/MODEL"), 2u);
    EXPECT_EQ(text("//VEHICLE[2]/MODEL"), QString());
    EXPECT_EQ(text("/MESSAGE/RESULT/STATUS"), QStringLiteral("OK"));
    // Parsing would not show the layout of the text, so the raw answer is compared: MODEL lies 7
    // levels below the root at 4 spaces a level, hence 28 spaces, with the closing tag on its own
    // line.
    EXPECT_TRUE(answer.contains(
        QStringLiteral("\r\n                            <MODEL>\r\n                            "
                       "</MODEL>\r\n")))
        << answer.toStdString();
}

// With no row counts given, both groups vanish together with the elements inside them. DATA lies
// outside the groups, so it must still open and close, at 3 levels or 12 spaces.
TEST(LayoutAnswer, NoMainRowsLeaveTheContainerEmpty) {
    const QString marked = MarcaLoopsLayout(QString::fromUtf8(kStored));
    const QString answer = MontaXmlLayout(qxs::common::testing::expandMarkedLayout(marked, {}, rowValue));
    ASSERT_TRUE(qxs::xml::isWellFormed(answer)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("            <DATA>\r\n            </DATA>\r\n")));
}
