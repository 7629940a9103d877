// The data-set report: a golden file of every field kind, an empty set, an unwritable path, and the column
// widths.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "dataset/client_data_set.h"
#include "rtl/datetime.h"
#include "utility/components/data_set_report.h"
#include "utility/dialogs.h"

using namespace qxs::utility;
using namespace qxs::dataset;
using qxs::rtl::encodeDate;
using qxs::rtl::encodeDateTime;
using qxs::rtl::encodeTime;

namespace {

// Decimals get a scale of 2, which sets how many places the report prints for them.
FieldDef def(const QString &name, FieldType type, int size = 0, int tag = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.tag = tag;
    if (type == FieldType::Decimal) {
        f.precision = 15;
        f.scale = 2;
    }
    return f;
}

// A null text pointer leaves its field null. The date and time fields need a negative number for
// that, because 0 is a real value: midnight.
struct Row {
    const char *codigo, *km, *preco, *valor, *nome;
    const char *ativo;
    double data, hora, momento;  // < 0: null
};

class Report : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // INTERNO is the one field with a tag other than 0 and has no place in the expected header
        // or lines, though each row gives it a value. KM gets no display label below, so its
        // column is headed by the field name.
        set.setFieldDefs({def("CODIGO", FieldType::Integer), def("KM", FieldType::LargeInt),
                          def("PRECO", FieldType::Float), def("VALOR", FieldType::Decimal),
                          def("NOME", FieldType::String, 12), def("ATIVO", FieldType::Boolean),
                          def("DATA", FieldType::Date), def("HORA", FieldType::Time),
                          def("MOMENTO", FieldType::DateTime), def("INTERNO", FieldType::Integer, 0, 1)});
        set.createDataSet();
        set.setDisplayLabel("CODIGO", "Código");
        set.setDisplayLabel("PRECO", "Preço");
        set.setDisplayLabel("VALOR", "Valor");
        set.setDisplayLabel("NOME", "Nome");
        set.setDisplayLabel("ATIVO", "Ativo");
        set.setDisplayLabel("DATA", "Data");
        set.setDisplayLabel("HORA", "Hora");
        set.setDisplayLabel("MOMENTO", "Momento");
    }
    void add(const Row &r) {
        set.append();
        // Both helpers skip absent values instead of writing an empty text or a zero, so the field
        // stays null in the appended row.
        const auto text = [&](const char *name, const char *value) {
            if (value) set.field(name).setAsString(QString::fromUtf8(value));
        };
        const auto when = [&](const char *name, double value) {
            if (value >= 0) set.field(name).setAsDateTime(value);
        };
        text("CODIGO", r.codigo);
        text("KM", r.km);
        text("PRECO", r.preco);
        text("VALOR", r.valor);
        text("NOME", r.nome);
        text("ATIVO", r.ativo);
        when("DATA", r.data);
        when("HORA", r.hora);
        when("MOMENTO", r.momento);
        set.field("INTERNO").setAsString("77");
        set.post();
    }
    // The raw bytes, since the encoding and the line ends are part of what is compared.
    QByteArray written() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared before it.
    QString path = dir.filePath("relatorio.txt");
    ClientDataSet set;
    QStringList dialogs;
    ApresentadorTemporario hook{[this](const Dialogo &d) {
        dialogs << tituloPadrao(d.tipo) + ": " + d.texto;
        return d.padrao;
    }};
};

// The bytes are Windows-1252. The literal is split after \xf3 because a hex escape takes in all
// following hex digits, and the d of "digo" would become part of it. Each title is padded to its
// column's width and followed by one space, so "Código" takes 10 + 1 characters.
const QByteArray kHeader =
    "C\xf3" "digo     KM         Pre\xe7o        Valor        Nome         Ativo      Data       Hora     "
    "Momento              \r\n";

}  // namespace

TEST_F(Report, EveryFieldKindLaidIntoItsColumn) {
    // The amount 1234567,891 is cut to two decimals and fills its 12 characters exactly. MOMENTO
    // falls on midnight here and is printed as a date alone.
    add({"1", "9876543", "1234,5", "1234567,891", "Ação Peça", "True", encodeDate(2026, 3, 5),
         encodeTime(14, 30, 15, 0), encodeDate(2026, 3, 5)});
    // MOMENTO holds a time without a day, so only 08:00:00 is printed; the null amount, date and
    // time leave blanks as wide as their columns.
    add({"-5", "0", "-0,5", nullptr, "Zé", "False", -1, -1, encodeTime(8, 0, 0, 0)});
    // Midnight in HORA is printed as 00:00:00, which sets it apart from the null time of the row
    // before.
    add({"0", "-12345", "0", "0", "X", "True", encodeDate(2025, 12, 31), encodeTime(0, 0, 0, 0),
         encodeDateTime(2026, 1, 2, 10, 20, 30, 0)});
    // Starting on the second record shows that the report goes back to the first one by itself;
    // all three lines must appear, and the set is on record 1 afterwards.
    set.setRecNo(2);
    salvarComoArquivo(set, path);
    const QByteArray expected =
        kHeader +
        "         1    9876543     1.234,50 1.234.567,89 A\xe7\xe3o Pe\xe7" "a    True       05/03/2026 "
        "14:30:15 05/03/2026           \r\n"
        "        -5          0        -0,50             Z\xe9           False                          "
        "08:00:00             \r\n"
        "         0     -12345         0,00         0,00 X            True       31/12/2025 00:00:00 "
        "02/01/2026 10:20:30  \r\n"
        " \r\n \r\n             Selecionados: 3 registros\r\n";
    // Compared line by line, as text, for a readable difference; the bytes are the 1252 ones.
    const auto lines = [](const QByteArray &bytes) {
        std::vector<std::string> result;
        // Latin-1 turns each byte into exactly one character, so no byte is lost or merged before
        // the comparison.
        for (const QString &line : QString::fromLatin1(bytes).split("\r\n")) result.push_back(line.toStdString());
        return result;
    };
    const QByteArray bytes = written();
    EXPECT_EQ(lines(bytes), lines(expected));
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(set.recNo(), 1);
    EXPECT_TRUE(dialogs.isEmpty());
}

// With no record the header and the closing count are still written, with nothing between them.
TEST_F(Report, AnEmptySetGivesTheHeaderAndACountOfZero) {
    salvarComoArquivo(set, path);
    EXPECT_EQ(written(), kHeader + " \r\n \r\n             Selecionados: 0 registros\r\n");
}

TEST_F(Report, ASetBeingEditedIsPostedFirst) {
    add({"1", "2", "3", "4", "a", "True", -1, -1, -1});
    // The new code is still pending when the report starts. It must be posted and printed,
    // right-aligned in 10 characters: eight spaces and 42.
    set.edit();
    set.field("CODIGO").setAsString("42");
    salvarComoArquivo(set, path);
    EXPECT_EQ(set.state(), DataSetState::Browse);
    EXPECT_TRUE(written().contains("\r\n        42 "));
}

TEST_F(Report, ARefusedPostEndsTheCallAndWritesNoLine) {
    add({"1", "2", "3", "4", "a", "True", -1, -1, -1});
    // Set only after add, whose own post would otherwise be refused as well.
    set.beforePost = [](ClientDataSet &) { return std::optional<QString>("recusado"); };
    set.edit();
    EXPECT_THROW(salvarComoArquivo(set, path), DataSetError);
    // The file can be opened but is empty: the refusal comes before even the header is written.
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(Report, AnUnwritablePathIsReportedAndTheSetKeepsItsPosition) {
    add({"1", "2", "3", "4", "a", "True", -1, -1, -1});
    add({"2", "2", "3", "4", "b", "True", -1, -1, -1});
    // The folder "sem" does not exist, so opening fails. The set still stands on the second
    // record, the one appended last, and no exception reaches the caller.
    const QString bad = dir.filePath("sem/pasta.txt");
    salvarComoArquivo(set, bad);
    EXPECT_EQ(dialogs, QStringList{"Erro: Não consegui abrir o arquivo [" + bad + "]"});
    EXPECT_EQ(set.recNo(), 2);
}

TEST(TamanhoCampo, ColumnWidthsByTypeAndDisplayName) {
    struct Case {
        const char *name;
        FieldType type;
        int size;
        int width;
    };
    // For types such as Integer, Float or Date the width is the larger of a minimum for the type
    // and the length of the name: a Float has 12, and "Preço unitári" with 13 characters widens it
    // to 13. A String uses its size as the minimum, so size 5 under a name of 20 characters gives
    // 20.
    const Case cases[] = {
        {"Código", FieldType::Integer, 0, 10},
        {"Nome", FieldType::String, 40, 40},
        {"Nome comprido demais", FieldType::String, 5, 20},
        {"Qtd", FieldType::SmallInt, 0, 10},
        {"Quilometragem", FieldType::LargeInt, 0, 13},
        {"Ativo", FieldType::Boolean, 0, 10},
        {"Data", FieldType::Date, 0, 10},
        {"Data de emissão", FieldType::Date, 0, 15},
        {"Preço", FieldType::Float, 0, 12},
        {"Preço unitári", FieldType::Float, 0, 13},
        {"Valor com doze", FieldType::Decimal, 0, 14},
        {"Hora", FieldType::Time, 0, 8},
        {"Hora saída", FieldType::Time, 0, 10},
        {"Momento", FieldType::DateTime, 0, 20},
        {"Momento da última alteração", FieldType::DateTime, 0, 27},
        {"Sigla", FieldType::FixedString, 2, 500},
        {"Observação", FieldType::Memo, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldDef f = def("CAMPO", c.type, c.size);
        // The field name stays the same in all cases, so the differences in width can only come
        // from label, type and size. Decoding from UTF-8 first makes an accented letter count as
        // one character.
        f.displayLabel = QString::fromUtf8(c.name);
        EXPECT_EQ(tamanhoCampo(f), c.width);
    }
}
