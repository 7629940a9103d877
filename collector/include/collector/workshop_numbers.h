#pragma once

#include <QString>

#include "db/value.h"

// Numbers of the workshop orders: the quantities that the automaker writes into its items and the amounts
// that the answers and statements carry. Both are exact decimals, never binary floating point.
namespace qxs::collector {

// A quantity of an item (STOCKS, TIMEUNITS), read the same on every machine whatever its format settings:
// blanks around, an optional sign, digits with at most one "." or "," as the decimal point ("1.5", "1,5",
// " 2 ", "-3", ".5"). Anything else, an empty text included, reads 0; so does a number of more than 18
// digits.
db::Decimal LeQuantidade(const QString &texto);

// An amount with exactly two decimals and "." as the decimal point, taken to the hundredth with halves away
// from zero: 1234.5 → "1234.50", 131.025 → "131.03".
QString FormataValor(const db::Decimal &valor);

// An order number that must be a whole number (digits only, at most 18): its value. Anything else throws
// std::runtime_error "Número da O.S. inválido: "{orderNo}"", orderNo being the text the request gave.
qint64 LeNumeroOrdem(const QString &numero, const QString &orderNo);

}  // namespace qxs::collector
