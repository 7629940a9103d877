#include "engine/layout/statement_values.h"

#include "rtl/text.h"

namespace qxs::engine::layout {

QString LiteralSql(const QString &value) {
    if (value.contains(QChar(0)))
        throw StatementValueError(
            QStringLiteral("Um valor com o caractere U+0000 não pode entrar num comando SQL"));
    return rtl::quotedStr(value);
}

}  // namespace qxs::engine::layout
