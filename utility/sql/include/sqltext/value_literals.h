#pragma once

#include <QString>

#include "rtl/datetime.h"

// Single values written as SQL text for a calling program: elements of the value lists of INSERT and UPDATE
// statements (each followed by ","), NULL substitutes and a right-trim expression per database kind.
//
// Values that go into the statement unquoted must be numeric literals (literalNumerico), quoted ones are
// written with every single quote doubled; a value holding U+0000 raises rtl::EConvertError in every builder.
// Expressions and database kinds are the caller's SQL text and go in unchanged.
namespace qxs::sqltext {

// The value when it is a numeric literal: blanks (U+0020), an optional "+" or "-", digits with at most one
// "." before, among or after them (at least one digit), an optional exponent ("E" or "e", an optional sign,
// digits), blanks; or the word NULL in any letter case, with blanks around. Otherwise rtl::EConvertError
// naming the value.
QString literalNumerico(const QString &valor);
// The value between single quotes with every inner single quote doubled; rtl::EConvertError when it holds
// U+0000.
QString literalTexto(const QString &valor);

// "" gives "NULL,". By the first character of the kind letter (case-sensitive): "A" the quoted literal; "D"
// the value read as a date in the short date format of the format settings (rtl::EConvertError when it is
// not one), written as dataPSql's literal for the kind; "F" the value with the grouping marks of the format
// settings removed and its first decimal separator turned into "." (then a numeric literal); "N" the value
// as a numeric literal; each followed by ",". Any other kind letter, or none, gives "".
QString addSQL(const QString &valor, const QString &tipo, const QString &banco);
// "" gives "null,", else the quoted literal and ",".
QString addSQLValStr(const QString &valor);
// A whole number of days: dataPSql's literal, else dataHoraPSql's; followed by ",".
QString addSQLValDtm(rtl::DateTime valor, const QString &banco);
// The null marker gives "null,"; otherwise the general format (15 significant digits) with "." as decimal
// separator and no grouping, and ",". NaN and the infinities raise rtl::EConvertError.
QString addSQLValDbl(double valor, double marcaNula);
// The null marker (compared as floating point) gives "null,"; otherwise the decimal digits and ",".
QString addSQLValInt(int valor, double marcaNula);
// "" gives "null", else the value as a numeric literal (unchanged).
QString trocaValorVeskUtils(const QString &valor);
// "" gives "null", else the quoted literal.
QString trocaStringVeskUtils(const QString &valor);
// 0 gives "null", else dataHoraPSql's literal.
QString trocaDataHoraVeskUtils(rtl::DateTime valor, const QString &banco);
// Every name of the Firebird kind ("INTERBASE", "IB", "FIREBIRD", "F" after upper-casing): "trim( trailing '
// ' from " + expression + ")"; any other kind "rtrim( " + expression + ")". The expression is SQL text.
QString rTrimSQL(const QString &expressao, const QString &banco);

}  // namespace qxs::sqltext
