// The packet and delta codec: every field type, NULL against "unchanged", full precision, bad input.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>

#include "dataset/packet.h"
#include "rpc/values.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Decimal;
using qxs::db::TimeOfDay;
using qxs::db::Timestamp;
using qxs::db::Value;

namespace {

// Thirteen fields, one of each type tested here. fullRow() must list its values in this same
// order, since cells are matched to fields by position.
FieldDefs everyType() {
    FieldDef amount = fieldOf("VALOR", FieldType::Decimal);
    amount.precision = 18;
    amount.scale = 4;
    FieldDef key = fieldOf("ID", FieldType::LargeInt);
    // The flags mix set and clear, so ones that came back all true or all false would make the
    // field comparison fail.
    key.flags = {true, true, false, false};
    key.required = true;
    key.originTable = "QXS_LOG";
    key.originColumn = "ID_COMANDO";
    return {key,
            fieldOf("NOME", FieldType::String, 40),
            fieldOf("SIGLA", FieldType::FixedString, 2),
            fieldOf("TEXTO", FieldType::Memo),
            fieldOf("DADOS", FieldType::Blob),
            fieldOf("PEQUENO", FieldType::SmallInt),
            fieldOf("NUMERO", FieldType::Integer),
            fieldOf("TAXA", FieldType::Float),
            amount,
            fieldOf("ATIVO", FieldType::Boolean),
            fieldOf("DIA", FieldType::Date),
            fieldOf("HORA", FieldType::Time),
            fieldOf("MOMENTO", FieldType::DateTime)};
}

Cells fullRow() {
    // This is 2^53 + 1, the first whole number a double cannot hold: a trip through floating point
    // would return 9007199254740992.
    return {Value(qint64(9007199254740993LL)),
            Value("Ação ñ €"),
            Value("SP"),
            Value(QString("linha 1\r\nlinha 2")),
            Value(QByteArray("\x00\x01\xff", 3)),
            Value(-7),
            Value(2147483647),
            Value(0.1),
            Value(Decimal{-123456789012345678LL, 4}),
            Value(1),
            Value(QDate(1899, 12, 29)),
            Value(TimeOfDay::fromHms(23, 59, 59, 9999)),
            Value(Timestamp{QDate(2024, 3, 5), TimeOfDay::fromHms(7, 8, 9, 4567)})};
}

}  // namespace

TEST(PacketCodec, EveryTypeRoundTripsExactly) {
    Packet packet;
    packet.fields = everyType();
    Cells nulls(size_t(packet.fields.size()));
    // The second row holds default-built values, which are NULL, so each type is also tested
    // without a value.
    packet.rows = {fullRow(), nulls};
    const Packet back = decodePacket(encodePacket(packet));
    EXPECT_EQ(back.fields, packet.fields);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0], packet.rows[0]);
    EXPECT_EQ(back.rows[1], nulls);
}

TEST(PacketCodec, CellsUseTheTransportForms) {
    const FieldDefs fields = everyType();
    const Cells row = fullRow();
    QStringList forms;
    for (qsizetype i = 0; i < fields.size(); ++i)
        forms << encodeValue(row[size_t(i)], fields[i].type).toDiagnosticNotation();
    EXPECT_EQ(forms[0], "9007199254740993");          // exact, not a double
    EXPECT_EQ(forms[8], "\"-12345678901234.5678\"");  // decimal as text, no binary rounding
    // ATIVO holds the number 1 in the row; the Boolean field type is what turns it into true.
    EXPECT_EQ(forms[9], "true");
    EXPECT_EQ(forms[10], "\"1899-12-29\"");
    EXPECT_EQ(forms[11], "\"23:59:59.9999\"");
    EXPECT_EQ(forms[12], "\"2024-03-05T07:08:09.4567\"");
    EXPECT_EQ(forms[4], "h'0001ff'");
    // The date-time text is the one the transport itself reads, with a fraction of 0 to 4 digits.
    ASSERT_TRUE(qxs::rpc::dateTimeFromText(u"2024-03-05T07:08:09.4567").has_value());
    // A short fraction counts from the left: .5 is 5000 ten-thousandths, not 5. Without a
    // fraction, as in the next check, the count is zero.
    EXPECT_EQ(decodeValue(QStringLiteral("2024-03-05T07:08:09.5"), FieldType::DateTime),
              Value(Timestamp{QDate(2024, 3, 5), TimeOfDay::fromHms(7, 8, 9, 5000)}));
    EXPECT_EQ(decodeValue(QStringLiteral("07:08:09"), FieldType::Time), Value(TimeOfDay::fromHms(7, 8, 9)));
}

TEST(PacketCodec, DeltaKeepsUnchangedApartFromNull) {
    Delta delta;
    delta.fields = {fieldOf("A", FieldType::Integer), fieldOf("B", FieldType::String, 5),
                    fieldOf("C", FieldType::DateTime)};
    Change modify;
    modify.kind = ChangeKind::Modify;
    modify.original = {Value(1), Value("x"),
                       Value(Timestamp{QDate(2020, 1, 1), TimeOfDay::fromHms(1, 2, 3, 1)})};
    // A default DeltaCell means unchanged, while one with false and an empty Value means changed
    // to NULL. Merging the two would either wipe columns nobody edited or lose a deliberate
    // clearing.
    modify.cells = {DeltaCell{}, DeltaCell{false, Value()},
                    DeltaCell{false, Value(Timestamp{QDate(2021, 1, 1), {}})}};
    delta.changes = {modify};
    const QCborValue encoded = encodeDelta(delta);
    // The encoded form is inspected as well, because an encoder and a decoder that made the same
    // mistake would still agree in the round trip below.
    const QCborArray cells = encoded.toMap()
                                 .value(QStringLiteral("changes"))
                                 .toArray()
                                 .at(0)
                                 .toMap()
                                 .value(QStringLiteral("v"))
                                 .toArray();
    EXPECT_TRUE(qxs::rpc::isUnchanged(cells.at(0)));
    EXPECT_TRUE(cells.at(1).isNull());
    const Delta back = decodeDelta(encoded);
    ASSERT_EQ(back.changes.size(), 1u);
    EXPECT_EQ(back.changes[0].kind, ChangeKind::Modify);
    EXPECT_EQ(back.changes[0].original, modify.original);
    EXPECT_EQ(back.changes[0].cells, modify.cells);
}

TEST(PacketCodec, RefusesWhatIsNotAPacket) {
    const auto packetWith = [](const QCborValue &fields, const QCborValue &rows) {
        QCborMap m;
        m.insert(QStringLiteral("fields"), fields);
        m.insert(QStringLiteral("rows"), rows);
        return QCborValue(m);
    };
    // Rows travel as a byte string holding their own CBOR document, not as an array nested in the
    // packet map.
    const auto embedded = [](const QCborArray &rows) { return QCborValue(QCborValue(rows).toCbor()); };
    const QCborValue oneField = encodeFields({fieldOf("N", FieldType::Integer)});
    // These rows encode as the five bytes 82 81 01 81 02. Dropping the last leaves the second row
    // announcing a cell that is not there; doubling them leaves a second document after the first.
    const QByteArray goodRows = QCborValue(QCborArray{QCborArray{1}, QCborArray{2}}).toCbor();
    // Shows that the helper and the good parts decode, so a throw below comes from the part each
    // case spoils.
    ASSERT_EQ(decodePacket(packetWith(oneField, goodRows)).rows.size(), 2u);
    // Later cases pin finer rules: field names differing only in case count as duplicates, 30
    // February and 24:00:00 are out of range, a time may not end in a bare point, and a decimal
    // may not use an exponent.
    const QCborValue cases[] = {
        QCborValue(42),
        packetWith(QCborValue("x"), embedded({})),
        packetWith(oneField, QCborValue(1)),
        packetWith(oneField, QCborArray{QCborArray{1}}),                       // rows as a value tree
        packetWith(oneField, embedded({QCborArray{1, 2}})),                    // too many cells
        packetWith(oneField, embedded(QCborArray{QCborValue(QCborArray())})),  // too few
        packetWith(oneField, embedded({QCborValue(1)})),                       // a row that is no array
        packetWith(oneField, embedded({QCborArray{"um"}})),                    // text in an integer field
        packetWith(oneField, embedded({QCborArray{QCborValue(1.5)}})),         // float in an integer field
        packetWith(oneField, goodRows.left(goodRows.size() - 1)),              // cut short
        packetWith(oneField, goodRows + goodRows),                             // trailing bytes
        packetWith(QCborArray{QCborMap{{QStringLiteral("n"), "N"}, {QStringLiteral("t"), "money"}}},
                   embedded({})),
        packetWith(QCborArray{QCborMap{{QStringLiteral("t"), "integer"}}}, embedded({})),
        packetWith(encodeFields({fieldOf("N", FieldType::Integer), fieldOf("n", FieldType::Integer)}),
                   embedded({})),
        packetWith(encodeFields({fieldOf("D", FieldType::DateTime)}),
                   embedded({QCborArray{"2024-02-30T00:00:00"}})),
        packetWith(encodeFields({fieldOf("D", FieldType::Time)}), embedded({QCborArray{"24:00:00"}})),
        packetWith(encodeFields({fieldOf("D", FieldType::Time)}), embedded({QCborArray{"12:30:00."}})),
        packetWith(encodeFields({fieldOf("D", FieldType::Decimal)}), embedded({QCborArray{"1e5"}})),
    };
    for (const QCborValue &c : cases)
        EXPECT_THROW(decodePacket(c), PacketError) << c.toDiagnosticNotation().toStdString();

    QCborMap badKind;
    // The fields are valid, leaving the change with its unknown kind x as the thing to refuse.
    badKind.insert(QStringLiteral("fields"), oneField);
    badKind.insert(QStringLiteral("changes"), QCborArray{QCborMap{{QStringLiteral("k"), "x"}}});
    EXPECT_THROW(decodeDelta(badKind), PacketError);
}

TEST(PacketCodec, ProviderParametersBecomeTypedDatabaseValues) {
    using qxs::rpc::ParamType;
    using qxs::rpc::ProviderParam;
    // The declared type decides what is built from the CBOR value: "10.50" becomes 1050 with scale
    // 2 only because it is marked Decimal, and would stay text under Text.
    const QList<ProviderParam> params = {
        {"PROCESSO", ParamType::Text, QCborValue("OSVAT")},
        {"CODIGO_WS", ParamType::Int32, QCborValue(3)},
        {"VALOR", ParamType::Decimal, QCborValue("10.50")},
        {"QUANDO", ParamType::DateTime, QCborValue("2024-03-05T07:08:09.0001")},
        {"NADA", ParamType::Int32, QCborValue(nullptr)},
    };
    EXPECT_EQ(paramValue(params[0]), Value("OSVAT"));
    EXPECT_EQ(paramValue(params[1]), Value(3));
    EXPECT_EQ(paramValue(params[2]), Value(Decimal{1050, 2}));
    EXPECT_EQ(paramValue(params[3]), Value(Timestamp{QDate(2024, 3, 5), TimeOfDay::fromHms(7, 8, 9, 1)}));
    EXPECT_TRUE(paramValue(params[4]).isNull());
    EXPECT_EQ(paramsFrom(params).items().size(), 5u);
    // Text is not converted to fit a declared Int32, even when it looks like a number.
    EXPECT_THROW(paramValue({"X", ParamType::Int32, QCborValue("3")}), PacketError);
}
