#pragma once

#include <QString>
#include <QStringList>

#include "collector/query_preparation.h"

// The two pricing queries of Calculate, each one query for all the items, every code bound on its own. Their
// rows: COD_ITEM, PRECO, DESCONTO and TIPO ('P' part, 'S' labour). Both pass the collector's query
// preparation, whose dialect converter turns the catalogue's PRECO_PUBLICO_ATUAL into the price of the
// branch's price table.
namespace qxs::collector {

// Pass 1, the catalogue: the parts by public number (suffix included) and, when the order has a service
// model, the labour of that model. No statement (empty text) when neither applies.
ComandoPreparado ConsultaCatalogo(qint64 empresa, const QString &modeloServico, const QStringList &pecas,
                                  const QStringList &servicos);

// Pass 2, the parts and labour that the order's attendance already requested.
ComandoPreparado ConsultaOrdem(qint64 empresa, qint64 revenda, qint64 contato);

}  // namespace qxs::collector
