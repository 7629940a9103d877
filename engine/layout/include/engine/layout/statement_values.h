#pragma once

#include <QString>
#include <stdexcept>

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

}  // namespace qxs::engine::layout
