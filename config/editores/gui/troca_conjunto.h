#pragma once

// Points a data source, and the grids and navigators over it, at another set (or at none): the editors'
// lists are replaced when they are read again, and the grids and navigators bind to a set, not to a source.

#include <initializer_list>

#include "dataset/data_source.h"
#include "widgets/data_grid.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

inline void trocaConjunto(dataset::DataSource &fonte, dataset::ClientDataSet *cds,
                          std::initializer_list<widgets::DataGrid *> grades,
                          std::initializer_list<widgets::DataNavigator *> navegadores) {
    for (widgets::DataGrid *g : grades) g->setDataSource(nullptr);
    for (widgets::DataNavigator *n : navegadores) n->setDataSource(nullptr);
    fonte.setDataSet(cds);
    if (!cds) return;
    for (widgets::DataGrid *g : grades) g->setDataSource(&fonte);
    for (widgets::DataNavigator *n : navegadores) n->setDataSource(&fonte);
}

}  // namespace qxs::config
