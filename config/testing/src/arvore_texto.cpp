/*
 * Writes a menu tree as one line, recursing into each entry's children right after its code, so
 * that tests can compare whole trees as strings.
 */
#include "config/testing/arvore_texto.h"

#include <QStringList>

namespace qxs::config::testing {

QString emTexto(const QList<ItemMenu> &itens) {
    QStringList partes;
    for (const ItemMenu &item : itens) {
        QString parte = item.separador ? QStringLiteral("-") : QString::number(item.codigo);
        if (!item.filhos.isEmpty()) parte += QStringLiteral("[") + emTexto(item.filhos) + QStringLiteral("]");
        partes.append(parte);
    }
    return partes.join(u' ');
}

}  // namespace qxs::config::testing
