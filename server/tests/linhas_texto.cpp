/*
 * Walks the data set itself, so its current row moves and ends past the last one; an empty data
 * set gives an empty list.
 */
#include "linhas_texto.h"

namespace qxs::server::testing {

QStringList linhasTexto(dataset::ClientDataSet &cds) {
    QStringList saida;
    for (cds.first(); !cds.eof(); cds.next()) {
        QStringList valores;
        for (int i = 0; i < cds.fieldCount(); ++i)
            valores.append(cds.field(i).isNull() ? QStringLiteral("null") : cds.field(i).asString());
        saida.append(valores.join(u'|'));
    }
    return saida;
}

}  // namespace qxs::server::testing
