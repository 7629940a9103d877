#pragma once

#include <QString>

#include "rtl/datetime.h"

// Dates, date-times and times written into SQL text as literals in the form of each database product, and
// the column wrappers that cut an expression to its date, month or year.
//
// A literal holds only digits, the fixed text of its template and its separators. Milliseconds are dropped;
// the value is first rounded to whole milliseconds, so a time a hair below midnight is midnight of the next
// day.
//
// SQL Server: CAST('D-M-Y' AS DATETIME) is read day first only in a session with DATEFORMAT dmy; every SQL
// Server connection of the data-access layer sets "SET DATEFORMAT dmy" for this reason.
namespace qxs::sqltext {

using rtl::DateTime;

// The library carries the full set; the application server's build writes the InterBase/Firebird date for
// the kind "DB2" and has no time literal, DB2 or ODBC escape date, column wrapper or date-text reader.
enum class LiteralBuild { Library, Server };

// Dispatchers: the database kind is upper-cased (a-z only) and compared with "ORACLE"/"OR",
// "INTERBASE"/"IB", "DB2", "SQLSERVER", "INFORMIX"; an unknown kind gets the InterBase/Firebird form.
QString dataPSql(DateTime value, const QString &kind, LiteralBuild build = LiteralBuild::Library);
QString dataHoraPSql(DateTime value, const QString &kind);
QString horaPSql(DateTime value, const QString &kind);
// Reads the text with the short date format of the format settings (rtl::EConvertError when it is not a
// date) and writes it as dmaPSql's row of the dispatch says.
QString dmaPSql(const QString &dateText, const QString &kind);

// Column wrappers; the expression is trusted SQL text of the caller (a column name or an expression) and is
// inserted unchanged.
QString tiraHoraDaDataPSql(const QString &expression, const QString &kind);
QString mesPSQL(const QString &expression, const QString &kind);
QString anoPSQL(const QString &expression, const QString &kind);

// Builders.
QString dataPDtOra(DateTime value);        // TO_DATE('D/M/Y4','dd/mm/yyyy')
QString dataHoraPDtHrORA(DateTime value);  // TO_DATE('D/M/Y4 h:n:s','dd/mm/yyyy HH24:MI:SS')
QString horaPHrOra(DateTime value);        // TO_DATE('h:n:s','HH24:MI:SS')
QString dataPDtIB(DateTime value);         // CAST('Y-M-D' AS DATE)
QString dataHoraPDtHrIB(DateTime value);   // CAST('Y4-M-D h:n:s' AS TIMESTAMP)
QString horaPHrIB(DateTime value);         // CAST('h:n:s' AS TIME)
QString dataPDtSQL(DateTime value);        // CAST('D-M-Y' AS DATETIME)
QString dataHoraPDtHrSQL(DateTime value);  // CAST('D-M-Y4 h:n:s' AS DATETIME)
QString dataPDtInformix(DateTime value);   // CAST('M-D-Y' AS DATE)
QString dataPDtDB2(DateTime value);        // CAST('Y4-M-D-00.00.00.000000' AS TIMESTAMP)
QString dataPDtPkw(DateTime value);        // {d'Yc-M-D'}

// A day-first date text split at the date separator of the format settings into an Oracle date literal:
// "" gives ""; a year of one or two digits is completed (above 49 with "19", else "20"). Day and month must
// be one or two digits and the year digits only, otherwise rtl::EConvertError.
QString dmaPDtOra(const QString &dateText);

}  // namespace qxs::sqltext
