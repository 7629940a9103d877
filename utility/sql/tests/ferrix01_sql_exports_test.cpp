// The SQL text exports of libFerrix01.so, called through its C interface, give what the routines give.
#include <gtest/gtest.h>

#include <functional>

#include "ferrix01_sql.h"
#include "qstring_printer.h"
#include "rtl/datetime.h"
#include "sqltext/compat_banco.h"
#include "sqltext/date_literals.h"
#include "sqltext/price_table.h"

namespace qxs::sqltext {
namespace {

// Lends a QString to the C interface as an FxTexto. The structure holds only a pointer and a
// length into text_, so the Arg has to outlive the call that receives it. That is why the tests
// keep each one in a named variable.
class Arg {
public:
    explicit Arg(const QString &text) : text_(text) {
        // Filled in the body because it needs the finished text_. The length counts UTF-16 units,
        // not characters or bytes.
        value_ = FxTexto{reinterpret_cast<char16_t *>(text_.data()), int32_t(text_.size())};
    }
    // Overloaded so that &arg reads like passing the address of an FxTexto; it yields the address
    // of the inner structure, not of the Arg.
    const FxTexto *operator&() const { return &value_; }

private:
    QString text_;
    FxTexto value_;
};

// Runs an export with a text result and returns the text; the error class goes to *error.
QString call(const std::function<void(FxTexto *)> &exported, int32_t *error = nullptr) {
    // The pointer 1 and length 99 are junk on purpose: an export that read or released the old
    // content, or left the result unset, would very likely crash here rather than pass.
    FxTexto result{reinterpret_cast<char16_t *>(1), 99};  // the export overwrites it without reading
    exported(&result);
    // This copies the characters, which has to happen before the export's buffer is released on
    // the next line.
    const QString text = QString(reinterpret_cast<const QChar *>(result.dados), result.tamanho);
    FX_LiberaTexto(&result);
    // Read after the release, so this also relies on FX_LiberaTexto leaving the error of the
    // export in place. A null argument asks for the code without the message.
    const int32_t lastError = FX_UltimoErro(nullptr);
    if (error != nullptr) *error = lastError;
    return text;
}

// Besides an ordinary moment, these reach the special cases of the builders: a three-digit year, a
// year inside the two-digit window, and a negative value with a time fraction.
const DateTime kMoments[] = {rtl::encodeDateTime(2024, 3, 5, 12, 34, 56, 789),
                             rtl::encodeDateTime(999, 7, 8, 1, 2, 3, 0), rtl::encodeDate(24, 1, 5), -1.75};

TEST(Ferrix01SqlExports, BuildersAndDispatchers) {
    using Builder = void (*)(FxTexto *, FxDataHora);
    // Each export is paired with the C++ routine it wraps. The expected text comes from the
    // routine itself, so this table checks the passage through the interface, while the literal
    // forms are pinned in the tests of the routines.
    const std::pair<Builder, QString (*)(DateTime)> builders[] = {
        {DLL_DataPDtOra, dataPDtOra},           {DLL_DataHoraPDtHrORA, dataHoraPDtHrORA},
        {DLL_HoraPHrOra, horaPHrOra},           {DLL_DataPDtIB, dataPDtIB},
        {DLL_DataHoraPDtHrIB, dataHoraPDtHrIB}, {DLL_HoraPHrIB, horaPHrIB},
        {DLL_DataPDtSQL, dataPDtSQL},           {DLL_DataHoraPDtHrSQL, dataHoraPDtHrSQL},
        {DLL_DataPDtInformix, dataPDtInformix}, {DLL_DataPDtDB2, dataPDtDB2},
        {DLL_DataPDtPkw, dataPDtPkw},
    };
    for (const DateTime moment : kMoments) {
        for (const auto &[exported, routine] : builders) {
            // Starts at a value that is not the expected one, so the check below proves that a
            // successful call really reports FX_SEM_ERRO.
            int32_t error = -1;
            EXPECT_EQ(call([&](FxTexto *r) { exported(r, moment); }, &error), routine(moment));
            EXPECT_EQ(error, FX_SEM_ERRO);
        }
        for (const char *kind :
             {"oracle", "OR", "IB", "DB2", "db2", "SQLSERVER", "INFORMIX", "", "ORACLE "}) {
            const Arg k(kind);
            EXPECT_EQ(call([&](FxTexto *r) { DLL_DataPSql(r, moment, &k); }), dataPSql(moment, kind));
            EXPECT_EQ(call([&](FxTexto *r) { DLL_DataHoraPSql(r, moment, &k); }), dataHoraPSql(moment, kind));
            EXPECT_EQ(call([&](FxTexto *r) { DLL_HoraPSql(r, moment, &k); }), horaPSql(moment, kind));
        }
    }
    // A NULL kind is the empty text: the InterBase/Firebird form.
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DataPSql(r, kMoments[0], nullptr); }), "CAST('2024-03-05' AS DATE)");
}

TEST(Ferrix01SqlExports, DateTextsAndTheirConversionError) {
    // The last text carries quotes and SQL in the place of the day; the export must answer it with
    // an empty result and an error code, since a C caller cannot receive the C++ exception.
    const Arg date("05/03/2024"), kind("SQLSERVER"), oraText("5/1/24"), bad("1') OR ('1'='1/01/2024");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DmaPSql(r, &date, &kind); }), "CAST('05-03-2024' AS DATETIME)");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DmaPDtOra(r, &oraText); }), "TO_DATE('05/01/2024','dd/mm/yyyy')");
    int32_t error = FX_SEM_ERRO;
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DmaPDtOra(r, &bad); }, &error), QString());
    EXPECT_EQ(error, FX_ERRO_CONVERSAO);
    FxTexto message{nullptr, 0};
    // Asked a second time, because call() already read the code once: reading must not clear it,
    // and with an argument the message comes along.
    EXPECT_EQ(FX_UltimoErro(&message), FX_ERRO_CONVERSAO);
    EXPECT_TRUE(
        QString(reinterpret_cast<const QChar *>(message.dados), message.tamanho).contains("não é uma data"));
    // The message text belongs to the caller and is released like any result.
    FX_LiberaTexto(&message);
    const Arg notADate("31/02/2024");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DmaPSql(r, &notADate, &kind); }, &error), QString());
    EXPECT_EQ(error, FX_ERRO_CONVERSAO);
}

TEST(Ferrix01SqlExports, AValueWithoutADateIsAConversionError) {
    int32_t error = FX_SEM_ERRO;
    // The conversion error has to be reported for numeric input as well, not only for date texts.
    EXPECT_EQ(call([&](FxTexto *r) { DLL_DataHoraPDtHrIB(r, 1e300); }, &error), QString());
    EXPECT_EQ(error, FX_ERRO_CONVERSAO);
}

TEST(Ferrix01SqlExports, ColumnWrappers) {
    const Arg column("A.DT"), oracle("OR"), db2("DB2");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_TiraHoraDaDataPSql(r, &column, &oracle); }),
              "TO_DATE(A.DT,'dd/mm/yyy')");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_MesPSQL(r, &column, &db2); }), " MONTH (A.DT) ");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_AnoPSQL(r, &column, &oracle); }), " EXTRACT(YEAR FROM A.DT) ");
}

TEST(Ferrix01SqlExports, ConverterAndPriceTable) {
    const QString statements[] = {
        "SELECT A.NOME || ' - ' || A.CIDADE FROM CLI A",
        "SELECT MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M FROM ITE A WHERE 1=1",
        "SELECT I.PRECO_GARANTIA, I.X FROM PEC_ITEM_ESTOQUE I WHERE I.Y = :Y AND I.Z = '\u00e7\uffff'",
        QString(),
    };
    for (const QString &statement : statements) {
        const Arg sql(statement);
        for (const char *kind : {"SQLSERVER", "ORACLE"}) {
            const Arg k(kind);
            // Both settings of the flag are compared for each statement and kind, so a flag lost
            // or fixed on the way through would show wherever it affects the text.
            for (const bool colon : {false, true}) {
                EXPECT_EQ(call([&](FxTexto *r) { DLL_CompatBanco(r, &sql, &k, 7, colon); }),
                          compatBanco(statement, kind, 7, colon));
            }
        }
        EXPECT_EQ(call([&](FxTexto *r) { DLL_VerificaTabelaPreco(r, &sql, 7, true); }),
                  verificaTabelaPreco(statement, 7, true));
    }
    const Arg column("PRECO_GARANTIA"), prefix("I");
    EXPECT_EQ(call([&](FxTexto *r) { DLL_GeraSQLTabelaPreco(r, &column, &prefix, 12); }),
              geraSQLTabelaPreco("PRECO_GARANTIA", "I", 12));
    // Null pointers for both the statement and the kind are accepted as empty texts, and the
    // result is empty.
    EXPECT_EQ(call([&](FxTexto *r) { DLL_CompatBanco(r, nullptr, nullptr, 0, false); }), QString());
}

}  // namespace
}  // namespace qxs::sqltext
