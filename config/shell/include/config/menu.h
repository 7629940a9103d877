#pragma once

// The menu of the logged-in user from GER_MENU: the statement chosen by the session, and the tree of entries
// built from its rows.

#include <QList>
#include <QString>
#include <optional>

#include "client/conexao_qxszk.h"
#include "config/apl_qxs.h"

namespace qxs::config {

// The program's entries hang under this code; it comes back as a null parent.
inline constexpr qint32 kMenuRaiz = 45009;
inline constexpr qint32 kMenuAjuda = 990000;
inline constexpr qint32 kMenuSobre = 999000;
inline constexpr qint32 kMenuSair = 45040;
inline const QString kSeparador = QStringLiteral("-");

struct LinhaMenu {
    qint32 menu = 0;
    QString descricao;  // DES_MENU; "-" a separator
    QString tipo;
    QString programa;
    std::optional<qint32> menuPai;  // nullopt: a top-level entry
};

struct ItemMenu {
    qint32 codigo = 0;
    QString legenda;
    bool separador = false;
    QList<ItemMenu> filhos;  // an entry with children is a submenu
    friend bool operator==(const ItemMenu &, const ItemMenu &) = default;
};

// The statement for the session (values bound): with a group, the active entries of the user's rights for
// its company and branch and the active separators; without a group but with a user, every active entry;
// with neither, every entry. Each variant adds the rows 999000 and 990000 and orders by MENU.
client::ComandoSql selecaoMenu(const TAplQxS &apl);

// The tree: the rows without parent in MENU order, each with, in MENU order, the rows whose parent it is.
// A row whose parent is not among the rows does not appear.
QList<ItemMenu> montaArvoreMenu(const QList<LinhaMenu> &linhas);

// The rows of a data set of selecaoMenu.
QList<LinhaMenu> linhasMenu(dataset::ClientDataSet &cds);

}  // namespace qxs::config
