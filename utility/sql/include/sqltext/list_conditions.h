#pragma once

#include <QString>

// Search conditions built from lists of values for a calling program: IN lists cut into chunks joined by a
// line feed and OR, conditions on company and dealer pairs, and conditions that match rows by a composite
// key. Every IN list stays under a set number of items.
//
// Items that go into the statement unquoted (unquoted IN lists, companies and dealers, key values of columns
// not marked as text) must be numeric literals (literalNumerico, rtl::EConvertError naming the item); quoted
// items have their single quotes removed (IN lists) or doubled (composite keys); U+0000 in a value raises
// rtl::EConvertError. Column names and operators are the caller's SQL text and go in unchanged. Time is
// linear in the list.
namespace qxs::sqltext {

// "( " + body + " )", the body testing the column with the operator against at most |tamanho| items per
// parenthesised list: " (coluna operador (1, 2)) ", a line feed, "or (coluna operador (3, 4)) " ... With
// quoting on, every single quote is removed from the list and each item is put between single quotes. An
// empty list gives ""; one item " (coluna operador (item)) ". A chunk size of 0 with two or more items raises
// rtl::EDivByZero; a negative size acts as its absolute value.
QString ajustaInSelectIn(const QString &coluna, const QString &lista, const QString &operador, int tamanho,
                         bool aspas);
// ajustaInSelectIn with the operator "in"; one item gives " (coluna = item) ".
QString ajustaInSelectQtd(const QString &coluna, const QString &lista, int tamanho, bool aspas);

// A list of "company.dealer" items separated by commas (empty after trimming: "0.0") as a condition:
// form 0 "(E = 1 and R = 1) or (E = 1 and R = 2)"; form 1 "E in (1,1)"; form 2 consecutive items of one
// company gathered, "((E = 1 and R in (1,2)) or (E = 2 and R in (5)))", a new group at the 901st item and
// every 900 after (form 2 with at most one point in the list is form 0). Another form raises
// std::invalid_argument.
QString sqlEmpresaRevendaVeskUtils(const QString &lista, const QString &colunaEmpresa,
                                   const QString &colunaRevenda, int forma);
// The distinct companies of such a list in their order, comma-separated ("11.1,1.1" gives "11,1").
QString sqlEmpresaDeEmpresaRevenda(const QString &lista);

// A condition matching the records (values split by separadorValor, records by separadorRegistro) on the key
// columns (";"-separated). With kinds (";"-separated, in step with the columns) a column of kind "S" is text;
// single quotes are removed from the records and quotes from the column names. Without kinds a column name
// holding a double quote is text (its values quoted, inner quotes doubled), and with exactly two columns
// consecutive records of one first value share an IN list of at most 951 values. A record empty after
// trimming is passed over; one with fewer values than columns, an empty value or more values than columns
// raises rtl::EConvertError naming the record's number.
QString sqlChaveCompostaVeskUtils(const QString &registros, const QString &colunas,
                                  const QString &separadorValor, const QString &separadorRegistro,
                                  const QString &tipos);

}  // namespace qxs::sqltext
