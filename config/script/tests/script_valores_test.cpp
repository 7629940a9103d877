// The script's value codec: each type written as the export writes it and read back as the import reads
// it, the values no reader could give back refused, and the value list's reader.

#include <gtest/gtest.h>

#include <QDate>

#include "config_script/script_valores.h"

namespace qxs::config {
namespace {

using dataset::FieldDef;
using dataset::FieldType;

// Checks the codec in both directions: `EscreveValor` turns a typed value into script text,
// `RestauraValor` takes the first value off a list, and `ConverteValor` gives that text the type
// of a column. `RestauraValor` shortens the string it is given, which is why the tests hand it
// named, modifiable strings and then look at what is left. Whether the value stood in quotes
// travels with it as `entreAspas`, since that separates the text 'null' from a real null. `campo`
// builds the column description the last step needs, with a precision only when there is a scale.
// Refusals arrive as `ErroScript`, whose message tells the place but not the value.
FieldDef campo(FieldType tipo, int escala = 0) {
    FieldDef f;
    f.name = QStringLiteral("C");
    f.type = tipo;
    f.scale = escala;
    f.precision = escala ? 15 : 0;
    return f;
}

// One round trip: `valor` must be written as `escrito` and come back equal. `escala` stands last
// with a default so that only the decimal rows need to give it.
struct CasoValor {
    const char *nome;
    FieldType tipo;
    db::Value valor;
    QString escrito;
    int escala = 0;
};

db::Value momento(int h, int m, int s) {
    return db::Timestamp{QDate(2026, 12, 18), db::TimeOfDay::fromHms(h, m, s)};
}

TEST(ScriptValores, EachTypeIsWrittenAsTheExportWritesItAndReadBackUnchanged) {
    // The rows sit on the format's edges: a float gets at least two decimals (3.0 gives 3.00) but
    // keeps a third when needed (0.001), a large one is written without an exponent, and a
    // timestamp at midnight loses its time part. Dates are day first.
    const QList<CasoValor> casos{
        {"aspas", FieldType::String, QStringLiteral("it's"), QStringLiteral("'it#$%@s'")},
        {"brancos e quebras", FieldType::Memo, QStringLiteral("  dois  \r\n\r\n"), QStringLiteral("'  dois  \r\n\r\n'")},
        {"texto null", FieldType::String, QStringLiteral("null"), QStringLiteral("'null'")},
        {"LF e CR sozinhos", FieldType::Memo, QStringLiteral("a\nb\rc"), QStringLiteral("'a\nb\rc'")},
        {"char fixo com virgula", FieldType::FixedString, QStringLiteral("a,b"), QStringLiteral("'a,b'")},
        {"vazio", FieldType::String, QString(""), QStringLiteral("''")},
        {"acentos", FieldType::String, QStringLiteral("ção"), QStringLiteral("'ção'")},
        {"float 2.5", FieldType::Float, 2.5, QStringLiteral("2.50")},
        {"float 3", FieldType::Float, 3.0, QStringLiteral("3.00")},
        {"float 0.001", FieldType::Float, 0.001, QStringLiteral("0.001")},
        {"float negativo", FieldType::Float, -12.25, QStringLiteral("-12.25")},
        {"float grande", FieldType::Float, 123456789012.5, QStringLiteral("123456789012.50")},
        {"decimal", FieldType::Decimal, db::Decimal{250, 2}, QStringLiteral("2.50"), 2},
        {"decimal inteiro", FieldType::Decimal, db::Decimal{300, 2}, QStringLiteral("3.00"), 2},
        {"inteiro", FieldType::Integer, qint64(42), QStringLiteral("42")},
        {"inteiro negativo", FieldType::LargeInt, qint64(-7), QStringLiteral("-7")},
        {"booleano", FieldType::Boolean, qint64(1), QStringLiteral("True")},
        {"data", FieldType::Date, QDate(2026, 12, 18), QStringLiteral("18/12/2026")},
        {"data e hora", FieldType::DateTime, momento(10, 20, 30), QStringLiteral("18/12/2026 10:20:30")},
        {"data sem hora", FieldType::DateTime, momento(0, 0, 0), QStringLiteral("18/12/2026")},
        {"hora", FieldType::Time, db::TimeOfDay::fromHms(7, 5, 9), QStringLiteral("07:05:09")},
    };
    for (const CasoValor &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The last argument supplies the place named in a refusal; no row here is refused, so its
        // text does not matter.
        const QString escrito = EscreveValor(caso.valor, caso.tipo, [] { return QStringLiteral("t"); });
        EXPECT_EQ(escrito.toStdString(), caso.escrito.toStdString());
        // A second value is appended so the reader has to stop at the right comma: `'a,b',9` must
        // leave `9`, not `b',9`.
        QString resto = escrito + QStringLiteral(",9");
        const ValorLido lido = RestauraValor(resto);
        EXPECT_EQ(resto, QStringLiteral("9"));
        // This matters for the quoted text 'null' and for the empty string, which is written as ''
        // and must stay distinct from null.
        EXPECT_FALSE(lido.nulo());
        // The scale of the column is needed here: 2.50 with scale 2 is the decimal held as 250.
        const db::Value lidoConvertido = ConverteValor(lido, campo(caso.tipo, caso.escala));
        // Numbers are compared as doubles, with the few units of rounding `EXPECT_DOUBLE_EQ`
        // allows; the rest are compared by their text form.
        if (dataset::isNumericType(caso.tipo))
            EXPECT_DOUBLE_EQ(lidoConvertido.toDouble(), caso.valor.toDouble());
        else
            EXPECT_EQ(lidoConvertido.toString(), caso.valor.toString());
    }
}

TEST(ScriptValores, NullOfEveryTypeAndEveryBinaryValueAreWrittenAsNullAndReadAsNull) {
    for (FieldType tipo : {FieldType::String, FieldType::FixedString, FieldType::Memo, FieldType::Blob,
                           FieldType::SmallInt, FieldType::Integer, FieldType::LargeInt, FieldType::Float,
                           FieldType::Decimal, FieldType::Boolean, FieldType::Date, FieldType::Time,
                           FieldType::DateTime}) {
        SCOPED_TRACE(dataset::fieldTypeName(tipo).toStdString());
        QString escrito = EscreveValor(db::Value(), tipo, [] { return QStringLiteral("t"); });
        EXPECT_EQ(escrito, QStringLiteral("null"));
        const ValorLido lido = RestauraValor(escrito);
        EXPECT_TRUE(lido.nulo());
        EXPECT_TRUE(ConverteValor(lido, campo(tipo, 2)).isNull());
    }
    // A binary value that is not null is also written as null, so its bytes do not travel in the
    // script.
    EXPECT_EQ(EscreveValor(QByteArray("\x01\x02", 2), FieldType::Blob, [] { return QStringLiteral("t"); }),
              QStringLiteral("null"));
}

TEST(ScriptValores, FloatsKeepAtMostEightDecimals) {
    // The ninth decimal is rounded, not cut: 1.123456789 ends in 79, where truncation would give
    // 78.
    EXPECT_EQ(EscreveValor(1.123456789, FieldType::Float, [] { return QString(); }),
              QStringLiteral("1.12345679"));
    EXPECT_EQ(EscreveValor(0.5, FieldType::Float, [] { return QString(); }), QStringLiteral("0.50"));
}

TEST(ScriptValores, ValuesNoReaderCouldGiveBackAreRefusedNamingWhereTheyAre) {
    const QString onde = QStringLiteral("tabela QXS_FUNCAO, coluna NOME, chave CODIGO=1");
    // The first five texts contain the script's own marks. `#$%@` stands for a quote, so `a#$%@b`
    // would be read back as `a'b`, and `%F$` would end the statement early. The last two have
    // characters with no byte in code page 1252.
    for (const QString &valor : {QStringLiteral("a#$%@b"), QStringLiteral("fim %F$"), QStringLiteral("[EXCLUI]=S"),
                                 QStringLiteral("x[EXPRESSA]"), QStringLiteral("a {TRIGGER} b"),
                                 QStringLiteral("日本"), QStringLiteral("emoji \U0001F600")}) {
        SCOPED_TRACE(valor.toStdString());
        try {
            EscreveValor(valor, FieldType::String, [&] { return onde; });
            // Reached only when nothing was thrown; without it an accepted value would pass the
            // test unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const ErroScript &erro) {
            EXPECT_TRUE(erro.texto().contains(onde)) << erro.texto().toStdString();
            EXPECT_FALSE(erro.texto().contains(valor)) << "the value itself is never in a message";
        }
    }
    // The euro sign and the accents have bytes in code page 1252.
    EXPECT_NO_THROW(EscreveValor(QStringLiteral("€ ção"), FieldType::String, [&] { return onde; }));
}

TEST(ScriptValores, RestauraValorTakesQuotedValuesAsTheyStandAndOnlyAnUnquotedNullIsNull) {
    struct Caso {
        const char *nome;
        QString lista;
        QString valor;
        bool entreAspas;
        QString resto;
    };
    // `resto` is what must remain after one value is taken: the comma and the blanks around it are
    // consumed, so `'  a b  ' , 'c'` leaves `'c'`, while blanks inside the quotes are kept. After
    // the last value the list is empty.
    const QList<Caso> casos{
        {"aspas com brancos", QStringLiteral("'  a b  ' , 'c'"), QStringLiteral("  a b  "), true, QStringLiteral("'c'")},
        {"virgula dentro", QStringLiteral("'a,b',1"), QStringLiteral("a,b"), true, QStringLiteral("1")},
        {"sem aspas", QStringLiteral("12,13"), QStringLiteral("12"), false, QStringLiteral("13")},
        {"ultimo", QStringLiteral("12"), QStringLiteral("12"), false, QString()},
        {"null", QStringLiteral("null,'null'"), QStringLiteral("null"), false, QStringLiteral("'null'")},
        {"marca de aspas", QStringLiteral("'it#$%@s'"), QStringLiteral("it's"), true, QString()},
        {"duas quebras no fim", QStringLiteral("'x\r\n\r\n'"), QStringLiteral("x\r\n\r\n"), true, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString resto = caso.lista;
        const ValorLido lido = RestauraValor(resto);
        EXPECT_EQ(lido.texto, caso.valor);
        EXPECT_EQ(lido.entreAspas, caso.entreAspas);
        EXPECT_EQ(resto, caso.resto);
    }
    QString nulo = QStringLiteral("null");
    EXPECT_TRUE(RestauraValor(nulo).nulo());
    QString textoNull = QStringLiteral("'null'");
    const ValorLido lido = RestauraValor(textoNull);
    EXPECT_FALSE(lido.nulo());
    // Being quoted, the word converts to a four-letter string in a text column instead of to null.
    EXPECT_EQ(ConverteValor(lido, campo(FieldType::String)), db::Value(QStringLiteral("null")));

    QString aberto = QStringLiteral("'sem fim, 2");
    // Without a closing quote the comma counts as part of the text, so the value has no end and is
    // refused instead of being cut at `sem fim`.
    EXPECT_THROW(RestauraValor(aberto), ErroScript);
}

TEST(ScriptValores, ValuesThatDoNotConvertNameTheirColumnAndNotTheValue) {
    struct Caso {
        FieldType tipo;
        QString texto;
    };
    // Each text is close to valid or plainly wrong for its type: trailing letters after digits, a
    // comma as the decimal separator, day 32 of month 13.
    for (const Caso &caso : QList<Caso>{{FieldType::Integer, QStringLiteral("12a")},
                                        {FieldType::Decimal, QStringLiteral("1,5")},
                                        {FieldType::Float, QStringLiteral("x")},
                                        {FieldType::DateTime, QStringLiteral("32/13/2026")},
                                        {FieldType::Boolean, QStringLiteral("talvez")}}) {
        SCOPED_TRACE(caso.texto.toStdString());
        try {
            ConverteValor({caso.texto, false}, campo(caso.tipo, 2));
            ADD_FAILURE() << "converted";
        } catch (const ErroScript &erro) {
            // The whole message is compared, so adding the offending value to it would fail here.
            EXPECT_EQ(erro.texto(), QStringLiteral("Valor inválido para a coluna C"));
        }
    }
}

TEST(ScriptValores, ADateWithoutTimeFitsATimestampColumnAndDecimalsReadWithThePoint) {
    // The missing time becomes midnight, the counterpart of the export dropping a midnight time.
    EXPECT_EQ(ConverteValor({QStringLiteral("18/12/2026"), false}, campo(FieldType::DateTime)),
              db::Value(db::Timestamp{QDate(2026, 12, 18), {}}));
    // The trailing zeros count: the result is 300 with scale 2, not 3 with scale 0.
    EXPECT_EQ(ConverteValor({QStringLiteral("3.00"), false}, campo(FieldType::Decimal, 2)).toDecimal(),
              (db::Decimal{300, 2}));
    EXPECT_DOUBLE_EQ(ConverteValor({QStringLiteral("0.001"), false}, campo(FieldType::Float)).toDouble(), 0.001);
    // A quoted number is read by the column's type as well.
    EXPECT_EQ(ConverteValor({QStringLiteral("12"), true}, campo(FieldType::Integer)), db::Value(qint64(12)));
}

}  // namespace
}  // namespace qxs::config
