#include "collector/workshop_numbers.h"

#include <QRegularExpression>

namespace qxs::collector {

db::Decimal LeQuantidade(const QString &texto) {
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) return {};
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return db::Decimal::fromString(t).value_or(db::Decimal{});
}

QString FormataValor(const db::Decimal &valor) {
    return valor.rounded(2).toString();
}

}  // namespace qxs::collector
