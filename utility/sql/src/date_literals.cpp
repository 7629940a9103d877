/*
 * Writes dates and times as SQL text in the form each database kind expects. The form builders
 * split a DateTime into numeric fields and join them in a fixed order, while the functions that
 * take a kind pick among those builders, with the InterBase form as the fallback. Others wrap an
 * SQL expression to drop its time or extract its month or year. One more builds an Oracle date
 * straight from typed text, checking the pieces itself because they go into the literal as text.
 */
#include "sqltext/date_literals.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"

namespace qxs::sqltext {
namespace {

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Milliseconds are decoded but dropped, so the literals carry whole seconds at most.
Fields fieldsOf(DateTime value) {
    Fields f;
    int millisecond = 0;
    rtl::decodeDateTime(value, f.year, f.month, f.day, f.hour, f.minute, f.second, millisecond);
    return f;
}

QString two(int n) {
    return QString::number(n).rightJustified(2, u'0');
}
// No padding here: year 812 gives 812, where yearY4 gives 0812.
QString yearY(int year) {
    return QString::number(year);
}
QString yearY4(int year) {
    return QString::number(year).rightJustified(4, u'0');
}
QString yearYc(int year) {
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950, while 100 and above stay
    // as they are.
    if (year < 100) year += year > 49 ? 1900 : 2000;
    return QString::number(year);
}

QString timeHns(const Fields &f) {
    return two(f.hour) + u':' + two(f.minute) + u':' + two(f.second);
}

bool isOracle(const QString &upperKind) {
    return upperKind == u"ORACLE" || upperKind == u"OR";
}
bool isInterBase(const QString &upperKind) {
    return upperKind == u"INTERBASE" || upperKind == u"IB";
}

// Accepts ASCII digits only. Empty text is refused, which is how dmaPDtOra notices a missing part.
bool isDigits(const QString &s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

QString dataPDtOra(DateTime value) {
    const Fields f = fieldsOf(value);
    return "TO_DATE('" + two(f.day) + '/' + two(f.month) + '/' + yearY4(f.year) + "','dd/mm/yyyy')";
}

QString dataHoraPDtHrORA(DateTime value) {
    const Fields f = fieldsOf(value);
    return "TO_DATE('" + two(f.day) + '/' + two(f.month) + '/' + yearY4(f.year) + ' ' + timeHns(f) +
           "','dd/mm/yyyy HH24:MI:SS')";
}

// The literal has no date part; Oracle then fills in the first day of the current month.
QString horaPHrOra(DateTime value) {
    return "TO_DATE('" + timeHns(fieldsOf(value)) + "','HH24:MI:SS')";
}

QString dataPDtIB(DateTime value) {
    const Fields f = fieldsOf(value);
    return "CAST('" + yearY(f.year) + '-' + two(f.month) + '-' + two(f.day) + "' AS DATE)";
}

QString dataHoraPDtHrIB(DateTime value) {
    const Fields f = fieldsOf(value);
    return "CAST('" + yearY4(f.year) + '-' + two(f.month) + '-' + two(f.day) + ' ' + timeHns(f) +
           "' AS TIMESTAMP)";
}

QString horaPHrIB(DateTime value) {
    return "CAST('" + timeHns(fieldsOf(value)) + "' AS TIME)";
}

// Day first: the SQL Server session runs with DATEFORMAT dmy (set by the data-access layer).
QString dataPDtSQL(DateTime value) {
    const Fields f = fieldsOf(value);
    return "CAST('" + two(f.day) + '-' + two(f.month) + '-' + yearY(f.year) + "' AS DATETIME)";
}

// Day first, as dataPDtSQL.
QString dataHoraPDtHrSQL(DateTime value) {
    const Fields f = fieldsOf(value);
    return "CAST('" + two(f.day) + '-' + two(f.month) + '-' + yearY4(f.year) + ' ' + timeHns(f) +
           "' AS DATETIME)";
}

QString dataPDtInformix(DateTime value) {
    const Fields f = fieldsOf(value);
    // Month comes first here, unlike the day-first SQL Server form and the year-first InterBase
    // one.
    return "CAST('" + two(f.month) + '-' + two(f.day) + '-' + yearY(f.year) + "' AS DATE)";
}

// The time part is a constant midnight, so any time held in the value is lost.
QString dataPDtDB2(DateTime value) {
    const Fields f = fieldsOf(value);
    return "CAST('" + yearY4(f.year) + '-' + two(f.month) + '-' + two(f.day) +
           "-00.00.00.000000' AS TIMESTAMP)";
}

QString dataPDtPkw(DateTime value) {
    const Fields f = fieldsOf(value);
    return "{d'" + yearYc(f.year) + '-' + two(f.month) + '-' + two(f.day) + "'}";
}

QString dataPSql(DateTime value, const QString &kind, LiteralBuild build) {
    const QString k = rtl::upperAscii(kind);
    if (isOracle(k)) return dataPDtOra(value);
    if (isInterBase(k)) return dataPDtIB(value);
    // DB2 gets its own timestamp form only in the Library build; in any other build it falls
    // through to the last line and gets the InterBase date cast.
    if (k == u"DB2" && build == LiteralBuild::Library) return dataPDtDB2(value);
    if (k == u"SQLSERVER") return dataPDtSQL(value);
    if (k == u"INFORMIX") return dataPDtInformix(value);
    return dataPDtIB(value);
}

QString dataHoraPSql(DateTime value, const QString &kind) {
    const QString k = rtl::upperAscii(kind);
    if (isOracle(k)) return dataHoraPDtHrORA(value);
    if (k == u"SQLSERVER") return dataHoraPDtHrSQL(value);
    // Every kind other than Oracle and SQL Server ends here, DB2 and Informix included.
    return dataHoraPDtHrIB(value);
}

QString horaPSql(DateTime value, const QString &kind) {
    return isOracle(rtl::upperAscii(kind)) ? horaPHrOra(value) : horaPHrIB(value);
}

QString dmaPSql(const QString &dateText, const QString &kind) {
    // The text is parsed before the kind is looked at, so a parsing failure does not depend on the
    // database.
    const DateTime value = rtl::strToDate(dateText);
    const QString k = rtl::upperAscii(kind);
    if (isOracle(k)) return dataPDtOra(value);
    if (k == u"SQLSERVER") return dataPDtSQL(value);
    return dataPDtIB(value);
}

// The Oracle form keeps its three-letter year format: callers outside the system rely on this text.
QString tiraHoraDaDataPSql(const QString &expression, const QString &kind) {
    if (isOracle(rtl::upperAscii(kind))) return "TO_DATE(" + expression + ",'dd/mm/yyy')";
    return "CAST(" + expression + " AS DATE)";
}

// The kind is compared as given, without the upper-casing done by the functions above. The blanks
// around the result keep it apart from the words it is joined to.
QString mesPSQL(const QString &expression, const QString &kind) {
    if (kind == u"DB2") return " MONTH (" + expression + ") ";
    return " EXTRACT(MONTH FROM " + expression + ") ";
}

QString anoPSQL(const QString &expression, const QString &kind) {
    if (kind == u"DB2") return " YEAR (" + expression + ") ";
    return " EXTRACT(YEAR FROM " + expression + ") ";
}

// Empty text gives an empty result, not an error. With / as the separator, 5/3/49 becomes day 05,
// month 03 and year 2049 in the literal.
QString dmaPDtOra(const QString &dateText) {
    if (dateText.isEmpty()) return QString();
    const QChar separator = rtl::formatSettings().dateSeparator;
    QString day, month, piece;
    int separators = 0;
    for (QChar c : dateText) {
        if (c != separator) {
            piece += c;
            continue;
        }
        ++separators;
        if (separators == 1) day = piece;
        if (separators == 2) month = piece;
        piece.clear();
    }
    // The loop stores a piece only on meeting a separator, so the text after the last one is still
    // in piece.
    QString year = piece;
    // Only digits may enter the literal: anything else in a field is a bad date, not SQL text.
    const auto bad = [&] { return rtl::EConvertError("'" + dateText + "' não é uma data válida"); };
    // With fewer than two separators the month is still empty, so isDigits fails and the text is
    // rejected here.
    if (!isDigits(year) || !isDigits(day) || !isDigits(month) || day.size() > 2 || month.size() > 2)
        throw bad();
    // This must precede the century step: 7 becomes 07 and then 2007. The pivot is that of yearYc,
    // and years of three or more digits pass unchanged.
    if (year.size() == 1) year.prepend(u'0');
    if (year.size() == 2) year.prepend(rtl::strToInt(year) > 49 ? u"19" : u"20");
    if (day.size() == 1) day.prepend(u'0');
    if (month.size() == 1) month.prepend(u'0');
    return "TO_DATE('" + day + '/' + month + '/' + year + "','dd/mm/yyyy')";
}

}  // namespace qxs::sqltext
