#pragma once

#include <QString>

#include "sqltext/compat_banco.h"

// The SQL Server steps of compatBanco one by one, in the order it runs them. They are exposed so that a
// step can be checked on its own input; alone they read literals and comments as any other text (compatBanco
// sets those aside before it runs them).
namespace qxs::sqltext::steps {

// Step 3: no blank between an aggregate name and its opening parenthesis.
QString aggregateSpacing(const QString &statement, ConverterBuild build);
// Step 4: each join condition after " ON " is put in parentheses.
QString joinConditionBrackets(const QString &statement, ConverterBuild build);
// The same over a statement that is given away: where the step only drops blanks, it writes over the
// statement's own characters instead of a copy.
QString joinConditionBrackets(QString &&statement, ConverterBuild build);
// Step 5: MAX/SUM/AVG/MIN/COUNT over a correlated sub-select becomes an aggregate over the column VALOR of a
// derived table joined after the outer alias. At most kMaxAggregateConversions per call; a sub-select that
// the rules cannot turn into a join is left as it is.
inline constexpr int kMaxAggregateConversions = 100;
// `contaCaractere`: see compatBanco.
QString aggregatesOverSubselects(const QString &statement, ContaCaractere contaCaractere = nullptr);
// Step 7: the operands of "||" wrapped in casts to varchar(1000).
QString concatenationCasts(const QString &statement);
// Step 8: SQL Server names of types and functions; "||" becomes "+".
QString sqlServerNames(const QString &statement);

}  // namespace qxs::sqltext::steps
