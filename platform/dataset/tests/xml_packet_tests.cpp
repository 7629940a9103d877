// The XML data packet: every field type both ways, NULL against an empty text, the platform's texts of
// the values once loaded, and what is not a packet.
#include <gtest/gtest.h>

#include "dataset/client_data_set.h"
#include "dataset/xml_packet.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Decimal;
using qxs::db::TimeOfDay;
using qxs::db::Timestamp;
using qxs::db::Value;

namespace {

// The first row has a value in every field and the second has none but an empty text. Tests refer
// to fields by position, such as 8 for VALOR, so a new field belongs at the end.
Packet everyType() {
    FieldDef amount = fieldOf("VALOR", FieldType::Decimal);
    amount.precision = 15;
    amount.scale = 2;
    Packet p;
    p.fields = {fieldOf("NOME", FieldType::String, 40),
                fieldOf("SIGLA", FieldType::FixedString, 2),
                fieldOf("TEXTO", FieldType::Memo),
                fieldOf("DADOS", FieldType::Blob),
                fieldOf("PEQUENO", FieldType::SmallInt),
                fieldOf("NUMERO", FieldType::Integer),
                fieldOf("GRANDE", FieldType::LargeInt),
                fieldOf("TAXA", FieldType::Float),
                amount,
                fieldOf("ATIVO", FieldType::Boolean),
                fieldOf("DIA", FieldType::Date),
                fieldOf("HORA", FieldType::Time),
                fieldOf("MOMENTO", FieldType::DateTime)};
    // The values are chosen to be hard to carry: characters that XML must escape, a line break, a
    // zero byte (hence the explicit length 3), a number beyond 32 bits and a negative decimal,
    // -1250 with scale 2, which is -12.50.
    p.rows.push_back({Value("O'HARA & <filhos> \"ltda\""), Value("SP"), Value("linha 1\r\nlinha 2"),
                      Value(QByteArray("\0\x01\xFF", 3)), Value(-7), Value(123456), Value(qint64(9000000000)),
                      Value(1.25), Value(Decimal{-1250, 2}), Value(1), Value(QDate(2024, 2, 29)),
                      Value(TimeOfDay::fromHms(23, 59, 58, 1230)),
                      Value(Timestamp{QDate(1999, 12, 31), TimeOfDay::fromHms(8, 5, 0, 10)})});
    // NULL everywhere but an empty text.
    Cells nulls(std::size_t(p.fields.size()));
    nulls[0] = Value(QString(""));
    p.rows.push_back(nulls);
    return p;
}

TEST(XmlPacket, EveryTypeRoundTripsAndNullDiffersFromEmpty) {
    const Packet original = everyType();
    const QString text = writeXmlPacket(original);
    // For a decimal WIDTH is the precision, 15, and DECIMALS the scale, 2.
    EXPECT_TRUE(text.contains(R"(<FIELD attrname="VALOR" fieldtype="fixed" WIDTH="15" DECIMALS="2"/>)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(R"(DIA="20240229")"));
    // The milliseconds follow the seconds without a separator. The last argument of fromHms()
    // counts ten-thousandths of a second, so 1230 gives 123, and the 10 in MOMENTO gives 001.
    EXPECT_TRUE(text.contains(R"(HORA="23:59:58123")"));
    EXPECT_TRUE(text.contains(R"(MOMENTO="19991231T08:05:00001")"));
    EXPECT_TRUE(text.contains(R"(VALOR="-12.50")"));
    // NULL is an attribute left out, and an empty text is an attribute with nothing in it. The
    // second row therefore has NOME alone.
    EXPECT_TRUE(text.contains(R"(<ROW NOME=""/>)"));

    const Packet back = readXmlPacket(text);
    ASSERT_EQ(back.fields.size(), original.fields.size());
    for (qsizetype i = 0; i < original.fields.size(); ++i) {
        EXPECT_EQ(back.fields[i].name, original.fields[i].name);
        EXPECT_EQ(back.fields[i].type, original.fields[i].type) << original.fields[i].name.toStdString();
    }
    EXPECT_EQ(back.fields[0].size, 40);
    EXPECT_EQ(back.fields[8].scale, 2);
    ASSERT_EQ(back.rows.size(), 2u);
    // Exact equality is possible because both times are whole milliseconds, which three digits
    // hold without loss, and 1.25 is exact as a binary fraction.
    EXPECT_EQ(back.rows[0], original.rows[0]);
    EXPECT_EQ(back.rows[1][0], Value(QString("")));
    for (std::size_t i = 1; i < back.rows[1].size(); ++i) EXPECT_TRUE(back.rows[1][i].isNull()) << i;
}

TEST(XmlPacket, LoadedValuesReadInThePlatformForms) {
    ClientDataSet set;
    set.loadPacket(readXmlPacket(writeXmlPacket(everyType())));
    // The packet's "-12.50" keeps its scale, but as text for the user the last zero goes and the
    // decimal mark is a comma.
    EXPECT_EQ(set.field("VALOR").asString(), "-12,5");
    EXPECT_EQ(set.field("TAXA").asString(), "1,25");
    EXPECT_EQ(set.field("DIA").asString(), "29/02/2024");
    EXPECT_EQ(set.field("ATIVO").asString(), "True");
    // Moves to the second row, where the missing TAXA is NULL and the empty NOME is not.
    set.next();
    EXPECT_TRUE(set.field("TAXA").isNull());
    EXPECT_FALSE(set.field("NOME").isNull());
}

TEST(XmlPacket, WhatIsNotAPacketIsAnError) {
    // The first three are not a packet at all and share one message. The others are packets with a
    // wrong part, and the error must quote it: an unknown field type, a word in an integer field,
    // and a date with dashes where the form is 20240101.
    const struct {
        const char *text;
        const char *message;  // part of the error text
    } cases[] = {
        {"", "não é um pacote"},
        {"not xml", "não é um pacote"},
        {"<OUTRO/>", "não é um pacote"},
        {R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="X" fieldtype="nibble"/></FIELDS></METADATA></DATAPACKET>)",
         "\"nibble\""},
        {R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="X" fieldtype="i4"/></FIELDS></METADATA><ROWDATA><ROW X="doze"/></ROWDATA></DATAPACKET>)",
         "\"doze\""},
        {R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="X" fieldtype="date"/></FIELDS></METADATA><ROWDATA><ROW X="2024-01-01"/></ROWDATA></DATAPACKET>)",
         "2024-01-01"},
    };
    for (const auto &c : cases) {
        try {
            readXmlPacket(QString::fromUtf8(c.text));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.text;
        } catch (const PacketError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

}  // namespace
