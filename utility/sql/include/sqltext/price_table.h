#pragma once

#include <QString>

// Reads of the price columns of PEC_ITEM_ESTOQUE rewritten over the dealership's price tables: each of
// PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO and PRECO_A_VISTA yields the price of the table that
// PEC_PARAMETRO names for the company and dealership (REVENDA), else the item's own column.
namespace qxs::sqltext {

// The price expression for one column: " coalesce((select PRECO ... ),<prefix>.<column>) <column>". The
// column and the prefix (the alias or table of the statement; empty means PEC_ITEM_ESTOQUE) are SQL names of
// the caller's own statement and are inserted unchanged.
QString geraSQLTabelaPreco(const QString &column, const QString &prefix, int branch);

// Rewrites the price columns of a statement that reads PEC_ITEM_ESTOQUE. A statement holding ":" is left
// alone unless colonAllowed; one that already joins PEC_TABELA_PRECO_ITEM as PTP or ZZY is left alone; a
// GROUP BY tail comes back unchanged; so do literals and comments (see compat_banco.h), and an alias written
// after AS stays after the column's expression.
QString verificaTabelaPreco(const QString &statement, int branch, bool colonAllowed);

}  // namespace qxs::sqltext
