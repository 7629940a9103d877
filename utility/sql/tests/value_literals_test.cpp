// SQL value literals: every example through the C++ routine and through its export of libFerrix01.so.
#include "sqltext/value_literals.h"

#include <gtest/gtest.h>

#include <limits>

#include "ferrix01_sql.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "value_rows.h"

namespace qxs::sqltext {
namespace {

using teste::Linha;
using utility::teste::Arg;

// Pairs each call of a C++ builder with a call of its DLL_ export over the same arguments, so that
// confere can hold both to one expected text or error class. The helpers ahead of the tests turn
// an argument list into such a row; nothing runs until confere invokes the stored lambdas, which
// is why they capture by copy. Text arguments reach an export as Arg objects made inside the
// lambda, so they live as long as the call. The tests then cover ordinary examples, the separators
// shared by the whole process, and hostile input.
Linha addSQLLinha(const QString &valor, const QString &tipo, const QString &banco, const QString &esperado,
                  std::int32_t erro = FX_SEM_ERRO) {
    return {"AddSQL " + valor + " " + tipo + " " + banco, [=] { return addSQL(valor, tipo, banco); },
            [=](FxTexto *r) {
                const Arg v(valor), t(tipo), b(banco);
                DLL_AddSQL(r, &v, &t, &b);
            },
            esperado, erro};
}

// A builder of one text argument.
Linha umTexto(const char *nome, QString (*rotina)(const QString &),
              void (*exportacao)(FxTexto *, const FxTexto *), const QString &valor, const QString &esperado,
              std::int32_t erro = FX_SEM_ERRO) {
    // The parentheses make " " + valor a QString first; without them nome + " " would add two
    // character pointers, which does not compile.
    return {nome + (" " + valor), [=] { return rotina(valor); },
            [=](FxTexto *r) {
                const Arg v(valor);
                exportacao(r, &v);
            },
            esperado, erro};
}

// marca is the value that stands for null: 0.1 with marca 0.1 gives "null,", while 0 with marca -1
// gives "0,". The marker wins over the check for a finite number, as infinity with marca infinity
// is expected to give "null," and no error.
Linha dblLinha(double valor, double marca, const QString &esperado, std::int32_t erro = FX_SEM_ERRO) {
    return {QStringLiteral("AddSQLValDbl %1 %2").arg(valor).arg(marca),
            [=] { return addSQLValDbl(valor, marca); },
            [=](FxTexto *r) { DLL_AddSQLValDbl(r, valor, marca); }, esperado, erro};
}

// Takes no error class, because every int has a numeric literal and the row keeps the default
// FX_SEM_ERRO. marca stays a double: 3 against 3.0000001 is unequal and gives "3,", where a marker
// cut to an int would give "null,".
Linha intLinha(int valor, double marca, const QString &esperado) {
    return {QStringLiteral("AddSQLValInt %1 %2").arg(valor).arg(marca),
            [=] { return addSQLValInt(valor, marca); },
            [=](FxTexto *r) { DLL_AddSQLValInt(r, valor, marca); }, esperado};
}

Linha dtmLinha(double valor, const QString &banco, const QString &esperado,
               std::int32_t erro = FX_SEM_ERRO) {
    return {QStringLiteral("AddSQLValDtm %1 ").arg(valor) + banco, [=] { return addSQLValDtm(valor, banco); },
            [=](FxTexto *r) {
                const Arg b(banco);
                DLL_AddSQLValDtm(r, valor, &b);
            },
            esperado, erro};
}

// Differs from the addSQLValDtm rows in three ways: the text has no trailing comma, 0 gives
// "null", and midnight keeps its time, as in '2024-03-05 00:00:00' with TIMESTAMP.
Linha trocaDataHoraLinha(double valor, const QString &banco, const QString &esperado,
                         std::int32_t erro = FX_SEM_ERRO) {
    return {QStringLiteral("TrocaDataHora %1 ").arg(valor) + banco,
            [=] { return trocaDataHoraVeskUtils(valor, banco); },
            [=](FxTexto *r) {
                const Arg b(banco);
                DLL_TrocaDataHoraVeskUtils(r, valor, &b);
            },
            esperado, erro};
}

// Only banco goes into the trace name, since it alone picks between the two trim forms; the
// expression is copied into the result as it stands.
Linha rTrimLinha(const QString &expressao, const QString &banco, const QString &esperado) {
    return {"RTrimSQL " + banco, [=] { return rTrimSQL(expressao, banco); },
            [=](FxTexto *r) {
                const Arg e(expressao), b(banco);
                DLL_RTrimSQL(r, &e, &b);
            },
            esperado};
}

// The same day at 0:00 and at 23:00, so that paired rows differ in the time alone. addSQLValDtm
// drops the time at midnight and writes a plain date for Firebird, but a timestamp for 23:00.
const rtl::DateTime kMeiaNoite = rtl::encodeDate(2024, 3, 5);
const rtl::DateTime kOnzeDaNoite = rtl::encodeDateTime(2024, 3, 5, 23, 0, 0, 0);

// The addSQL rows also fix the order of its checks: an empty value gives "NULL," even with an
// empty kind, whereas "a'b" with an empty or unknown kind gives an empty text and no error. Dates
// are read day first, so 05/01/2024 is 5 January and becomes '2024-01-05' for Firebird.
TEST(ValueLiterals, Examples) {
    // NaN is unequal to everything, itself included, so no marker can turn it into null. Infinity
    // equals itself, which is what the row with inf twice relies on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A row that expects an error gives an empty text, because confere requires the export to hand
    // back an empty text then.
    const Linha linhas[] = {
        addSQLLinha("a'b", "A", "IB", "'a''b',"),
        addSQLLinha("a'b", "a", "IB", ""),  // the kind letter is case-sensitive
        addSQLLinha("a'b", "", "IB", ""),
        addSQLLinha("x", "Q", "IB", ""),
        addSQLLinha("", "A", "IB", "NULL,"),
        addSQLLinha("", "", "IB", "NULL,"),
        addSQLLinha("05/01/2024", "D", "IB", "CAST('2024-01-05' AS DATE),"),
        addSQLLinha("05/01/2024", "Data", "ORACLE", "TO_DATE('05/01/2024','dd/mm/yyyy'),"),
        addSQLLinha("05/01/2024", "D", "SQLSERVER", "CAST('05-01-2024' AS DATETIME),"),
        addSQLLinha("x", "D", "IB", "", FX_ERRO_CONVERSAO),
        addSQLLinha("1.234,56", "F", "IB", "1234.56,"),
        addSQLLinha("-0,5", "F", "IB", "-0.5,"),
        addSQLLinha("12", "F", "IB", "12,"),
        addSQLLinha("12", "N", "IB", "12,"),
        addSQLLinha("-1.5E3", "N", "IB", "-1.5E3,"),
        addSQLLinha(" 7 ", "N", "IB", " 7 ,"),
        addSQLLinha("null", "N", "IB", "null,"),
        umTexto("AddSQLValStr", addSQLValStr, DLL_AddSQLValStr, "a'b", "'a''b',"),
        umTexto("AddSQLValStr", addSQLValStr, DLL_AddSQLValStr, "", "null,"),
        umTexto("AddSQLValStr", addSQLValStr, DLL_AddSQLValStr, "'", "'''',"),
        umTexto("TrocaString", trocaStringVeskUtils, DLL_TrocaStringVeskUtils, "O'Brien", "'O''Brien'"),
        umTexto("TrocaString", trocaStringVeskUtils, DLL_TrocaStringVeskUtils, "", "null"),
        umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, "", "null"),
        umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, "12.5", "12.5"),
        umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, ".5", ".5"),
        umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, "5.", "5."),
        umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, "+1e-3", "+1e-3"),
        dtmLinha(kMeiaNoite, "IB", "CAST('2024-03-05' AS DATE),"),
        dtmLinha(kOnzeDaNoite, "IB", "CAST('2024-03-05 23:00:00' AS TIMESTAMP),"),
        dtmLinha(kMeiaNoite, "ORACLE", "TO_DATE('05/03/2024','dd/mm/yyyy'),"),
        dtmLinha(kOnzeDaNoite, "ORACLE", "TO_DATE('05/03/2024 23:00:00','dd/mm/yyyy HH24:MI:SS'),"),
        dtmLinha(kOnzeDaNoite, "SQLSERVER", "CAST('05-03-2024 23:00:00' AS DATETIME),"),
        dtmLinha(nan, "IB", "", FX_ERRO_CONVERSAO),  // no date
        dtmLinha(1e300, "IB", "", FX_ERRO_CONVERSAO),
        trocaDataHoraLinha(nan, "IB", "", FX_ERRO_CONVERSAO),
        dblLinha(1234.5, 0, "1234.5,"),
        dblLinha(0.1, 0.1, "null,"),
        dblLinha(0.00001, 0, "0.00001,"),
        dblLinha(1e15, 0, "1E15,"),
        dblLinha(-2.5e-7, 0, "-2.5E-7,"),
        dblLinha(0, -1, "0,"),
        // Mended: NaN and the infinities are no SQL number.
        dblLinha(nan, 0, "", FX_ERRO_CONVERSAO),
        dblLinha(inf, 0, "", FX_ERRO_CONVERSAO),
        dblLinha(-inf, 0, "", FX_ERRO_CONVERSAO),
        dblLinha(inf, inf, "null,"),
        intLinha(0, 0, "null,"),
        intLinha(0, -1, "0,"),
        intLinha(-7, 0, "-7,"),
        intLinha(std::numeric_limits<int>::min(), 0, "-2147483648,"),
        intLinha(3, 3.0000001, "3,"),  // compared as floating point
        trocaDataHoraLinha(0, "IB", "null"),
        trocaDataHoraLinha(kMeiaNoite, "IB", "CAST('2024-03-05 00:00:00' AS TIMESTAMP)"),
        trocaDataHoraLinha(kOnzeDaNoite, "ORACLE", "TO_DATE('05/03/2024 23:00:00','dd/mm/yyyy HH24:MI:SS')"),
        rTrimLinha("NOME", "INTERBASE", "trim( trailing ' ' from NOME)"),
        rTrimLinha("NOME", "interbase", "trim( trailing ' ' from NOME)"),
        // Mended: every name of the Firebird kind, which has no built-in RTRIM.
        rTrimLinha("NOME", "IB", "trim( trailing ' ' from NOME)"),
        rTrimLinha("NOME", "Firebird", "trim( trailing ' ' from NOME)"),
        rTrimLinha("NOME", "f", "trim( trailing ' ' from NOME)"),
        rTrimLinha("NOME", "ORACLE", "rtrim( NOME)"),
        rTrimLinha("NOME", "SQLSERVER", "rtrim( NOME)"),
        rTrimLinha("NOME", "", "rtrim( NOME)"),
    };
    // confere uses EXPECT checks, so a failing row is reported under its name and the rows after
    // it still run.
    for (const Linha &linha : linhas) teste::confere(linha);
}

// Mended: "F" follows the process's separators, so a number typed with "." as decimal separator keeps it.
TEST(ValueLiterals, KindFUnderPointSettings) {
    // Both separators are swapped. With the decimal one alone changed, "." would separate decimals
    // and thousands at once.
    rtl::FormatSettings ponto = rtl::brazilianFormatSettings();
    ponto.decimalSeparator = u'.';
    ponto.thousandSeparator = u',';
    // From here until the settings are put back, conversions that follow the process's separators
    // read "." as the decimal point.
    rtl::setFormatSettings(ponto);
    // The comma is dropped as grouping and the point stays: "1,234.56" becomes 1234.56.
    EXPECT_EQ(addSQL("1,234.56", "F", "IB"), "1234.56,");
    // The output must not follow the settings: this is the same text that the Brazilian separators
    // give in the examples.
    EXPECT_EQ(addSQLValDbl(1234.5, 0), "1234.5,");
    // Must be reached, or later tests in this process would read "1.234,56" with the wrong
    // separators. The checks above are EXPECT, which do not leave the function on failure; an
    // ASSERT there could skip this line.
    rtl::setFormatSettings(rtl::brazilianFormatSettings());
}

// Every unquoted place refuses what is no numeric literal; every quoted place doubles quotes; U+0000 is
// refused everywhere.
TEST(ValueLiterals, HostileValues) {
    // Most of these come close to a number: a hexadecimal form, a doubled sign, an exponent
    // without digits, a sign or point alone. U+0661 is a digit to Unicode but not an ASCII one.
    // The tab is refused although " 7 " with blanks is accepted for "N". The last text needs its
    // explicit length 2, or it would end before its U+0000.
    const QString hostis[] = {"1 or 1=1", "1); delete from GER_REVENDA --",
                              "0x10",     "--1",
                              "1.2.3",    "1e",
                              "1e+",      "+",
                              ".",        "1 2",
                              "\u0661",   "NULLx",
                              "1\t",      QString::fromUtf16(u"1\0", 2)};
    for (const QString &valor : hostis) {
        const Linha linhas[] = {
            addSQLLinha(valor, "N", "IB", "", FX_ERRO_CONVERSAO),
            // "F" first removes the grouping points: "1.2.3" is the number 123 written with them.
            valor == "1.2.3" ? addSQLLinha(valor, "F", "IB", "123,")
                             : addSQLLinha(valor, "F", "IB", "", FX_ERRO_CONVERSAO),
            umTexto("TrocaValor", trocaValorVeskUtils, DLL_TrocaValorVeskUtils, valor, "", FX_ERRO_CONVERSAO),
        };
        for (const Linha &linha : linhas) teste::confere(linha);
    }
    // The length 3 keeps the U+0000 and the "b"; without it fromUtf16 would stop at the terminator
    // and give a plain "a".
    const QString nulo = QString::fromUtf16(u"a\0b", 3);
    // Quotes are doubled one by one: two of them become four, and the enclosing pair makes six.
    // Kind "Z" is unknown, which for an ordinary value gives an empty text without error, so its
    // row shows that U+0000 is refused whatever the kind.
    const Linha linhas[] = {
        addSQLLinha("x'); drop table T; --", "A", "IB", "'x''); drop table T; --',"),
        umTexto("AddSQLValStr", addSQLValStr, DLL_AddSQLValStr, "''", "'''''',"),
        umTexto("TrocaString", trocaStringVeskUtils, DLL_TrocaStringVeskUtils, "a''", "'a'''''"),
        addSQLLinha(nulo, "A", "IB", "", FX_ERRO_CONVERSAO),
        addSQLLinha(nulo, "Z", "IB", "", FX_ERRO_CONVERSAO),
        umTexto("AddSQLValStr", addSQLValStr, DLL_AddSQLValStr, nulo, "", FX_ERRO_CONVERSAO),
        umTexto("TrocaString", trocaStringVeskUtils, DLL_TrocaStringVeskUtils, nulo, "", FX_ERRO_CONVERSAO),
    };
    for (const Linha &linha : linhas) teste::confere(linha);
}

}  // namespace
}  // namespace qxs::sqltext
