/*
 * Puts together the full texts of the two error types and keeps the plain message and the position
 * apart from them.
 */
#include "pascal/errors.h"

namespace qxs::pascal {

CompileError::CompileError(int line, int column, const QString &message)
    : std::runtime_error(
          QStringLiteral("Linha %1, coluna %2: %3").arg(line).arg(column).arg(message).toStdString()),
      line_(line),
      column_(column),
      message_(message) {}

// A line of 0 or less adds no position, so what() is the message alone.
RuntimeError::RuntimeError(const QString &className, const QString &message, int line)
    : std::runtime_error(
          (line > 0 ? QStringLiteral("%1 (linha %2)").arg(message).arg(line) : message).toStdString()),
      className_(className),
      message_(message),
      line_(line) {}

}  // namespace qxs::pascal
