#pragma once

#include <QString>
#include <stdexcept>

namespace qxs::pascal {

// A unit that does not compile: where (1-based line and column of the unit text) and why.
class CompileError : public std::runtime_error {
public:
    CompileError(int line, int column, const QString &message);
    int line() const { return line_; }
    int column() const { return column_; }
    const QString &message() const { return message_; }

private:
    int line_;
    int column_;
    QString message_;
};

// An error while a function runs: the error class as a script names it ("EConvertError", "Exception",
// ...), its message and the unit line of the statement that raised it (0 when none ran yet).
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(const QString &className, const QString &message, int line = 0);
    const QString &className() const { return className_; }
    const QString &message() const { return message_; }
    int line() const { return line_; }

private:
    QString className_;
    QString message_;
    int line_;
};

}  // namespace qxs::pascal
