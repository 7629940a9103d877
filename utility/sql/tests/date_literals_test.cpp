/*
 * Pins the exact SQL text produced for dates and times, from the single-form builders up to the
 * dispatchers that choose a form by database kind. Most tests feed a DateTime, a count of days
 * with the time as its fraction, while the Dma routines start from day-first text. Values or texts
 * that give no valid date must raise rtl::EConvertError rather than yield a literal. The separator
 * test changes the shared format settings and has to put them back, since other tests parse
 * slashed dates.
 */
#include "sqltext/date_literals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "qstring_printer.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"

namespace qxs::sqltext {
namespace {

// The milliseconds are deliberately above half a second: rounding to the nearest second would show
// 57 instead of the expected 56.
const DateTime kMoment = rtl::encodeDateTime(2024, 3, 5, 12, 34, 56, 789);

struct DispatchCase {
    const char *dispatcher;
    const char *kind;
    const char *expected;
};

// Calls a dispatcher by its name in the table. Any name other than the first three ends in
// dmaPSql, which takes the day of kMoment as text, so its rows can share the expected date
// literals.
QString dispatch(const QString &dispatcher, const QString &kind) {
    if (dispatcher == u"DataPSql") return dataPSql(kMoment, kind);
    if (dispatcher == u"DataHoraPSql") return dataHoraPSql(kMoment, kind);
    if (dispatcher == u"HoraPSql") return horaPSql(kMoment, kind);
    return dmaPSql("05/03/2024", kind);
}

// The kind is matched without regard to case but is not trimmed: "oracle" gets the Oracle form,
// while "ORACLE " falls through to the InterBase one, as do the empty text and unlisted kinds. Not
// every dispatcher knows every kind. DB2 and INFORMIX have a form of their own only in dataPSql,
// and horaPSql tells only Oracle from the rest.
TEST(DateLiterals, EachDispatcherPicksTheFormOfItsKind) {
    const char *const ora = "TO_DATE('05/03/2024','dd/mm/yyyy')";
    const char *const ib = "CAST('2024-03-05' AS DATE)";
    const char *const db2 = "CAST('2024-03-05-00.00.00.000000' AS TIMESTAMP)";
    const char *const sql = "CAST('05-03-2024' AS DATETIME)";
    const char *const ifx = "CAST('03-05-2024' AS DATE)";
    const char *const oraDt = "TO_DATE('05/03/2024 12:34:56','dd/mm/yyyy HH24:MI:SS')";
    const char *const ibDt = "CAST('2024-03-05 12:34:56' AS TIMESTAMP)";
    const char *const sqlDt = "CAST('05-03-2024 12:34:56' AS DATETIME)";
    const char *const oraTm = "TO_DATE('12:34:56','HH24:MI:SS')";
    const char *const ibTm = "CAST('12:34:56' AS TIME)";
    const DispatchCase cases[] = {
        {"DataPSql", "oracle", ora},
        {"DataPSql", "OR", ora},
        {"DataPSql", "ORACLE", ora},
        {"DataPSql", "ORACLE ", ib},
        {"DataPSql", "", ib},
        {"DataPSql", "FIREBIRD", ib},
        {"DataPSql", "IB", ib},
        {"DataPSql", "interbase", ib},
        {"DataPSql", "db2", db2},
        {"DataPSql", "DB2", db2},
        {"DataPSql", "SQLSERVER", sql},
        {"DataPSql", "INFORMIX", ifx},
        {"DataHoraPSql", "oracle", oraDt},
        {"DataHoraPSql", "OR", oraDt},
        {"DataHoraPSql", "ORACLE ", ibDt},
        {"DataHoraPSql", "", ibDt},
        {"DataHoraPSql", "FIREBIRD", ibDt},
        {"DataHoraPSql", "IB", ibDt},
        {"DataHoraPSql", "DB2", ibDt},
        {"DataHoraPSql", "SQLSERVER", sqlDt},
        {"DataHoraPSql", "INFORMIX", ibDt},
        {"HoraPSql", "oracle", oraTm},
        {"HoraPSql", "OR", oraTm},
        {"HoraPSql", "ORACLE ", ibTm},
        {"HoraPSql", "", ibTm},
        {"HoraPSql", "DB2", ibTm},
        {"HoraPSql", "SQLSERVER", ibTm},
        {"HoraPSql", "INFORMIX", ibTm},
        {"DmaPSql", "oracle", ora},
        {"DmaPSql", "OR", ora},
        {"DmaPSql", "ORACLE ", ib},
        {"DmaPSql", "", ib},
        {"DmaPSql", "IB", ib},
        {"DmaPSql", "db2", ib},
        {"DmaPSql", "DB2", ib},
        {"DmaPSql", "SQLSERVER", sql},
        {"DmaPSql", "INFORMIX", ib},
    };
    for (const DispatchCase &c : cases)
        EXPECT_EQ(dispatch(c.dispatcher, c.kind), QString(c.expected))
            << c.dispatcher << " kind '" << c.kind << "'";
}

// A three-digit year makes padding visible. The plain date builders for IB, SQL, Informix and Pkw
// write 999, whereas the Oracle and DB2 ones and all the date-and-time builders write 0999. The
// same database can therefore show both: dataPDtIB gives 999-07-08 and dataHoraPDtHrIB gives
// 0999-07-08.
TEST(DateLiterals, YearsArePaddedOnlyWhereTheTemplateSaysSo) {
    const DateTime y999 = rtl::encodeDateTime(999, 7, 8, 1, 2, 3, 0);
    const std::pair<std::function<QString(DateTime)>, const char *> cases[] = {
        {dataPDtIB, "CAST('999-07-08' AS DATE)"},
        {dataPDtSQL, "CAST('08-07-999' AS DATETIME)"},
        {dataPDtInformix, "CAST('07-08-999' AS DATE)"},
        {dataPDtOra, "TO_DATE('08/07/0999','dd/mm/yyyy')"},
        {dataPDtDB2, "CAST('0999-07-08-00.00.00.000000' AS TIMESTAMP)"},
        {dataPDtPkw, "{d'999-07-08'}"},
        {dataHoraPDtHrORA, "TO_DATE('08/07/0999 01:02:03','dd/mm/yyyy HH24:MI:SS')"},
        {dataHoraPDtHrIB, "CAST('0999-07-08 01:02:03' AS TIMESTAMP)"},
        {dataHoraPDtHrSQL, "CAST('08-07-0999 01:02:03' AS DATETIME)"},
        {horaPHrOra, "TO_DATE('01:02:03','HH24:MI:SS')"},
        {horaPHrIB, "CAST('01:02:03' AS TIME)"},
    };
    for (const auto &[builder, expected] : cases) EXPECT_EQ(builder(y999), QString(expected));
}

// Years up to 49 move to 20xx and those from 50 to 99 to 19xx, so year 24 becomes 2024 and year 50
// becomes 1950. Year 100 already lies outside the window and is written as it is, without padding.
TEST(DateLiterals, OdbcEscapeMovesTwoDigitYearsIntoTheWindow) {
    EXPECT_EQ(dataPDtPkw(rtl::encodeDate(24, 1, 5)), "{d'2024-01-05'}");
    EXPECT_EQ(dataPDtPkw(rtl::encodeDate(49, 1, 5)), "{d'2049-01-05'}");
    EXPECT_EQ(dataPDtPkw(rtl::encodeDate(50, 1, 5)), "{d'1950-01-05'}");
    EXPECT_EQ(dataPDtPkw(rtl::encodeDate(100, 1, 5)), "{d'100-01-05'}");
    EXPECT_EQ(dataPDtPkw(kMoment), "{d'2024-03-05'}");
}

// With 999 ms, carrying would turn 23:59:59 into midnight and, in the combined literal, also move
// the date to the next day.
TEST(DateLiterals, MillisecondsAreDroppedNotCarriedIntoTheSeconds) {
    const DateTime t = rtl::encodeDateTime(2024, 3, 5, 23, 59, 59, 999);
    EXPECT_EQ(dataHoraPDtHrIB(t), "CAST('2024-03-05 23:59:59' AS TIMESTAMP)");
    EXPECT_EQ(horaPHrOra(t), "TO_DATE('23:59:59','HH24:MI:SS')");
}

TEST(DateLiterals, AValueThatRoundsToMidnightIsTheNextDayInEveryField) {
    // 23:59:59.9996 rounds to a whole day of milliseconds: the date and the time move together.
    const DateTime t = rtl::encodeDate(2024, 12, 31) + (86400000.0 - 0.4) / 86400000.0;
    EXPECT_EQ(dataHoraPDtHrIB(t), "CAST('2025-01-01 00:00:00' AS TIMESTAMP)");
    EXPECT_EQ(dataHoraPDtHrSQL(t), "CAST('01-01-2025 00:00:00' AS DATETIME)");
    EXPECT_EQ(dataPDtIB(t), "CAST('2025-01-01' AS DATE)");
    EXPECT_EQ(horaPHrIB(t), "CAST('00:00:00' AS TIME)");
}

TEST(DateLiterals, AValueWithoutADateRaisesTheConversionError) {
    // Besides NaN and huge magnitudes, the list holds the first whole days beyond each end of the
    // calendar: 2958466 follows 31/12/9999 and -693594 precedes 01/01/0001.
    for (const double value : {std::nan(""), 1e300, -1e300, 2958466.0, -693594.0}) {
        EXPECT_THROW(dataPDtIB(value), rtl::EConvertError) << value;
        EXPECT_THROW(dataHoraPSql(value, "ORACLE"), rtl::EConvertError) << value;
    }
}

TEST(DateLiterals, DmaPSqlRaisesTheConversionErrorForANonDate) {
    EXPECT_THROW(dmaPSql("31/02/2024", "ORACLE"), rtl::EConvertError);
    EXPECT_THROW(dmaPSql("x", "IB"), rtl::EConvertError);
}

// Day and month are padded to two digits. Years of one or two digits are completed with the same
// window, so 7 becomes 2007, 49 becomes 2049 and 50 becomes 1950, but a three-digit year such as
// 124 stays as typed. Empty text gives an empty result, not an error.
TEST(DateLiterals, DmaPDtOraCompletesTheFieldsOfADayFirstText) {
    const std::pair<const char *, const char *> cases[] = {
        {"5/1/24", "TO_DATE('05/01/2024','dd/mm/yyyy')"},
        {"5/1/50", "TO_DATE('05/01/1950','dd/mm/yyyy')"},
        {"5/1/49", "TO_DATE('05/01/2049','dd/mm/yyyy')"},
        {"5/1/7", "TO_DATE('05/01/2007','dd/mm/yyyy')"},
        {"5/1/124", "TO_DATE('05/01/124','dd/mm/yyyy')"},
        {"15/11/2024", "TO_DATE('15/11/2024','dd/mm/yyyy')"},
        {"5/1/9/24", "TO_DATE('05/01/2024','dd/mm/yyyy')"},  // a third field is dropped
        {"", ""},
    };
    for (const auto &[text, expected] : cases) EXPECT_EQ(dmaPDtOra(text), QString(expected)) << text;
}

TEST(DateLiterals, DmaPDtOraLetsOnlyDigitsIntoTheLiteral) {
    // Day, month and year went into the literal as they stood; text in them changed the statement.
    for (const char *text : {"a/b/24", "1') OR ('1'='1/01/2024", "05/01/24'", "05/1x/2024", "123/01/2024",
                             "05/01/", "24", " 5/1/24", "5/1/2O24"})
        EXPECT_THROW(dmaPDtOra(text), rtl::EConvertError) << text;
}

TEST(DateLiterals, DmaPDtOraSplitsAtTheDateSeparatorOfTheSettings) {
    rtl::FormatSettings dashes = rtl::brazilianFormatSettings();
    dashes.dateSeparator = u'-';
    // The settings are global to the process. Both results are therefore collected first and
    // checked only after the Brazilian settings are back in place.
    rtl::setFormatSettings(dashes);
    const QString dashed = dmaPDtOra("5-1-24");
    // The expected exception is caught inside the lambda and turned into a flag, so control still
    // reaches the line that restores the settings.
    const bool slashedFails = [] {
        try {
            dmaPDtOra("5/1/24");
            return false;
        } catch (const rtl::EConvertError &) {
            return true;
        }
    }();
    rtl::setFormatSettings(rtl::brazilianFormatSettings());
    EXPECT_EQ(dashed, "TO_DATE('05/01/2024','dd/mm/yyyy')");
    EXPECT_TRUE(slashedFails);
}

// Here too "OR" and "oracle" select the Oracle form and "ORACLE " does not. The month wrapper,
// however, compares DB2 with its case: "db2" gets the EXTRACT form. The blanks around the month
// and year expressions are part of the result.
TEST(DateLiterals, ColumnWrappers) {
    EXPECT_EQ(tiraHoraDaDataPSql("A.DT", "OR"), "TO_DATE(A.DT,'dd/mm/yyy')");
    EXPECT_EQ(tiraHoraDaDataPSql("A.DT", "oracle"), "TO_DATE(A.DT,'dd/mm/yyy')");
    EXPECT_EQ(tiraHoraDaDataPSql("A.DT", "SQLSERVER"), "CAST(A.DT AS DATE)");
    EXPECT_EQ(tiraHoraDaDataPSql("A.DT", "ORACLE "), "CAST(A.DT AS DATE)");
    EXPECT_EQ(mesPSQL("A.DT", "DB2"), " MONTH (A.DT) ");
    EXPECT_EQ(mesPSQL("A.DT", "db2"), " EXTRACT(MONTH FROM A.DT) ");
    EXPECT_EQ(anoPSQL("A.DT", "DB2"), " YEAR (A.DT) ");
    EXPECT_EQ(anoPSQL("A.DT", "ORACLE"), " EXTRACT(YEAR FROM A.DT) ");
}

// The Server build differs from the Library build for DB2 alone, in either letter case: it writes
// a plain DATE cast instead of the TIMESTAMP one.
TEST(ServerDateLiterals, Db2GetsTheInterBaseDate) {
    EXPECT_EQ(dataPSql(kMoment, "DB2", LiteralBuild::Server), "CAST('2024-03-05' AS DATE)");
    EXPECT_EQ(dataPSql(kMoment, "db2", LiteralBuild::Server), "CAST('2024-03-05' AS DATE)");
    EXPECT_EQ(dataPSql(kMoment, "DB2", LiteralBuild::Library),
              "CAST('2024-03-05-00.00.00.000000' AS TIMESTAMP)");
}

TEST(ServerDateLiterals, EveryOtherKindAgreesWithTheLibrary) {
    // The fixed seed makes each run draw the same values, so a failure can be reproduced.
    std::mt19937 random(20240305);
    // Both bounds lie inside the range that has a date, -693593 to just under 2958466; a value
    // outside it would raise EConvertError instead of giving two texts to compare.
    std::uniform_real_distribution<double> days(-693000.0, 2900000.0);
    // DB2 is left out because it is the one kind on which the two builds differ.
    const QString kinds[] = {"ORACLE",    "oracle",    "OR",       "ORACLE ", "INTERBASE", "IB",
                             "SQLSERVER", "sqlserver", "INFORMIX", "",        "FIREBIRD"};
    for (int i = 0; i < 2000; ++i) {
        const DateTime value = days(random);
        for (const QString &kind : kinds)
            ASSERT_EQ(dataPSql(value, kind, LiteralBuild::Server), dataPSql(value, kind))
                << value << kind.toStdString();
    }
}

}  // namespace
}  // namespace qxs::sqltext
