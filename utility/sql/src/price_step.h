#pragma once

#include <QString>
#include <vector>

namespace qxs::sqltext::detail {

// verificaTabelaPreco's rules over a text whose literals and comments are already set aside.
QString rewritePriceColumns(const QString &statement, int branch, bool colonAllowed);

// The same with the price expressions left standing in the result: each a blank, kStandIn and two
// characters from kStandInDigitBase that number it, then the ") X" that ends the expression; insides gets
// the rest of each (from "coalesce" up to its last ")"). Where they could not stand in, the result has them
// written out and insides is empty.
inline constexpr char16_t kStandIn = 0xF8F0;
inline constexpr char16_t kStandInDigitBase = 0xE100;
inline constexpr int kStandInDigits = 4096;
QString rewritePriceColumns(const QString &statement, int branch, bool colonAllowed,
                            std::vector<QString> &insides);

// The text with every stand-in written out, in one copy of the exact size.
QString writeOutStandIns(const QString &text, const std::vector<QString> &insides);

}  // namespace qxs::sqltext::detail
