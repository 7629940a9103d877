#pragma once

#include <QString>

namespace qxs::sqltext::detail {

// verificaTabelaPreco's rules over a text whose literals and comments are already set aside.
QString rewritePriceColumns(const QString &statement, int branch, bool colonAllowed);

}  // namespace qxs::sqltext::detail
