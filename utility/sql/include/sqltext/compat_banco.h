#pragma once

#include <QString>

// The SQL dialect converter: the system writes its SQL once, Oracle-flavoured, and this rewrites a statement
// for SQL Server. The rules are textual (fixed tokens at fixed places), not a parser: they keep every blank
// they do not touch and never raise. They pass over the text of '...' literals (doubled quotes included) and
// of -- and /* */ comments, which comes back unchanged (a quote without a closing quote, or /* without */,
// opens nothing). Values are put into a statement only after it has been converted. Time grows with the
// length of the statement (and of the result), not with its square.
namespace qxs::sqltext {

// The three builds of the converter:
// - Library: the utility library's export and the stand-alone collector (Colektrix);
// - Colektra: the collector's web-server extension (its own aggregate spacing and join brackets);
// - Server: the application server (no price-table step; branch and colon flag unused).
enum class ConverterBuild { Library, Colektra, Server };

// Steps: the price-table rewriting (not in the Server build) for every kind; then, only when the upper-cased
// kind is "SQLSERVER": aggregate spacing, join-condition brackets, aggregates over sub-selects turned into
// derived tables, line feeds to blanks, casts round the operands of "||", SQL Server type and function
// names ("||" becomes "+"), and trimming. Raises nothing of its own (only std::bad_alloc).
//
// `contaCaractere`, when given, counts how often a character occurs in a text where the aggregate step tests
// the brackets of an argument's head: the collector's hosts count through the utility library's DLL_NumStr
// (the count is the same).
using ContaCaractere = int (*)(const QString &texto, QChar caractere);
QString compatBanco(const QString &statement, const QString &kind, int branch, bool colonAllowed,
                    ConverterBuild build = ConverterBuild::Library, ContaCaractere contaCaractere = nullptr);

}  // namespace qxs::sqltext
