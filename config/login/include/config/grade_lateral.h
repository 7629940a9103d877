#pragma once

// A list beside a form (the web services, the triggers, the functions): the grid is kept at least as wide as
// its columns, so that the splitter or layout it sits in never cuts the names it lists.

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace qxs::config {

inline void larguraDasColunas(QTableView &grade) {
    const auto ajusta = [&grade] {
        const int indicador = grade.verticalHeader()->isVisible() ? grade.verticalHeader()->width() : 0;
        const int barra = grade.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grade);
        grade.setMinimumWidth(2 * grade.frameWidth() + indicador + grade.horizontalHeader()->length() + barra + 2);
    };
    QObject::connect(grade.horizontalHeader(), &QHeaderView::sectionResized, &grade, ajusta);
    QObject::connect(grade.horizontalHeader(), &QHeaderView::sectionCountChanged, &grade, ajusta);
    ajusta();
}

}  // namespace qxs::config
