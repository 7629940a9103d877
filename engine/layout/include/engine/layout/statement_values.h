#pragma once

#include <QString>
#include <stdexcept>

#include "db/value.h"

// Values written into statement text. The message engine sends its statements as text, so a value taken
// from a request or a result row enters a statement only as an SQL string literal.
namespace qxs::engine::layout {

// A value that cannot enter a statement (it holds U+0000, which would cut the text short).
class StatementValueError : public std::runtime_error {
public:
    explicit StatementValueError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// The value as a literal: every quote doubled, the whole between single quotes. Throws StatementValueError
// for a value holding U+0000.
QString LiteralSql(const QString &value);

// How a result row's dates and numbers are written as the text of a statement value.
enum class FormaValores {
    Exibicao,  // as the layout shows them: day first, decimal comma (what Oracle and SQL Server literals
               // read)
    Firebird,  // a date-time "yyyy-mm-dd hh:nn:ss" and a date "yyyy-mm-dd", as inside the Firebird literals;
               // a decimal or floating number with a point
};

// The form for a database kind as the date literals dispatch it: "ORACLE", "OR" and "SQLSERVER" (ASCII
// letters upper-cased) keep the display text; every other kind, an empty one included, the Firebird form.
FormaValores FormaValoresDoBanco(const QString &tipoBanco);

// The text of a row value in a statement: with the Firebird form a date-time (milliseconds dropped), a date,
// a decimal or a floating number written as above; anything else, and every value with the display form,
// its display text.
QString TextoValorComando(const db::Value &valor, const QString &texto, FormaValores forma);

}  // namespace qxs::engine::layout
