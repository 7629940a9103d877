#pragma once

#include <QList>
#include <QString>

#include "config/menu.h"

namespace qxs::config::testing {

// A menu tree as text: "code" per entry, children in brackets, separators as "-" ("45010[45011 -] 45040").
QString emTexto(const QList<ItemMenu> &itens);

}  // namespace qxs::config::testing
