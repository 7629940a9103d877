/*
 * Reads quantities leniently, giving zero for unusable text, but order numbers strictly, throwing
 * instead.
 */
#include "collector/workshop_numbers.h"

#include <QRegularExpression>
#include <stdexcept>

namespace qxs::collector {

db::Decimal LeQuantidade(const QString &texto) {
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) return {};
    // The pattern allows one separator at most, so "2,5" becomes 2.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // "2," has become "2." and is read as 2.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return db::Decimal::fromString(t).value_or(db::Decimal{});
}

QString FormataValor(const db::Decimal &valor) {
    return valor.rounded(2).toString();
}

qint64 LeNumeroOrdem(const QString &numero, const QString &orderNo) {
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,18}$"));
    if (!inteiro.match(numero).hasMatch())
        throw std::runtime_error(
            QStringLiteral("Número da O.S. inválido: \"%1\"").arg(orderNo).toUtf8().toStdString());
    return numero.toLongLong();
}

}  // namespace qxs::collector
