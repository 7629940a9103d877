/*
 * Picks the menu query for the session and turns its rows into a tree. The query replaces the root
 * code with a null parent, the row reader keeps that null as an absent parent, and the tree
 * builder starts from the rows without one. The three steps depend on each other through this
 * convention.
 */
#include "config/menu.h"

#include <QSet>
#include <algorithm>

namespace qxs::config {

namespace {

using client::ParametroSql;
using dataset::FieldType;

const QString kColunasComRaiz = QStringLiteral(
    "select MENU, DES_MENU, TIPO, PROGRAMA, case when MENU_PAI = 45009 then null else MENU_PAI end as MENU_PAI "
    "from GER_MENU M ");
const QString kColunas = QStringLiteral("select MENU, DES_MENU, TIPO, PROGRAMA, MENU_PAI from GER_MENU M ");
// These two codes lie outside the range below, so they are added by a union that tests neither
// range nor active flag. The strings are initialised from top to bottom, so kColunas must stay
// above this line.
const QString kFixos = QStringLiteral("union ") + kColunas + QStringLiteral("where M.MENU in (999000, 990000) ");
const QString kFaixa = QStringLiteral("M.MENU between 45010 and 45099");

// Adds one row and, recursively, its descendants. The code is marked as done before its children
// are visited, so a code is placed once and a loop of parents cannot recurse forever. With 45010
// at the top, 45020 under it and 45021 under 45020, the result is one root holding 45020, which
// holds 45021. Each call scans the full list, so siblings keep its order.
void monta(QList<ItemMenu> &destino, const QList<LinhaMenu> &linhas, const LinhaMenu &linha, QSet<qint32> &feitos) {
    ItemMenu item{linha.menu, linha.descricao, linha.descricao == kSeparador, {}};
    feitos.insert(linha.menu);
    for (const LinhaMenu &filho : linhas)
        if (filho.menuPai == linha.menu && !feitos.contains(filho.menu)) monta(item.filhos, linhas, filho, feitos);
    destino.append(std::move(item));
}

}  // namespace

client::ComandoSql selecaoMenu(const TAplQxS &apl) {
    // The position refers to the first column, MENU, and sorts the whole union, so MENU must stay
    // first in each select.
    const QString ordem = QStringLiteral("order by 1");
    if (apl.GrupoUsu != 0) {
        return {kColunasComRaiz + QStringLiteral("where M.ATIVO = 'S' and ") + kFaixa +
                    QStringLiteral(" and exists (select 1 from GER_USUARIO_MENU U where U.MENU = M.MENU and "
                                   "U.EMPRESA = :EMPRESA and U.REVENDA = :REVENDA and U.USUARIO = :USUARIO) "
                                   "union ") +
                    kColunas + QStringLiteral("where M.ATIVO = 'S' and M.DES_MENU = '-' and ") + kFaixa +
                    QStringLiteral(" ") + kFixos + ordem,
                {ParametroSql{QStringLiteral("EMPRESA"), FieldType::Integer, db::Value(apl.Empresa)},
                 ParametroSql{QStringLiteral("REVENDA"), FieldType::Integer, db::Value(apl.Revenda)},
                 ParametroSql{QStringLiteral("USUARIO"), FieldType::Integer, db::Value(apl.Usuario)}}};
    }
    const QString ativo = apl.Usuario != 0 ? QStringLiteral("M.ATIVO = 'S' and ") : QString();
    return {kColunasComRaiz + QStringLiteral("where ") + ativo + kFaixa + QStringLiteral(" ") + kFixos + ordem, {}};
}

QList<ItemMenu> montaArvoreMenu(const QList<LinhaMenu> &linhas) {
    QList<LinhaMenu> ordenadas = linhas;
    // The sort is stable, so of top-level rows with the same code the one read first is placed and
    // the later ones are skipped.
    std::stable_sort(ordenadas.begin(), ordenadas.end(),
                     [](const LinhaMenu &a, const LinhaMenu &b) { return a.menu < b.menu; });
    QList<ItemMenu> raizes;
    QSet<qint32> feitos;
    for (const LinhaMenu &linha : ordenadas)
        if (!linha.menuPai && !feitos.contains(linha.menu)) monta(raizes, ordenadas, linha, feitos);
    return raizes;
}

QList<LinhaMenu> linhasMenu(dataset::ClientDataSet &cds) {
    QList<LinhaMenu> linhas;
    // Walks the caller's data set with its own cursor, leaving it at the end.
    for (cds.first(); !cds.eof(); cds.next()) {
        LinhaMenu linha;
        linha.menu = static_cast<qint32>(cds.field(QStringLiteral("MENU")).asInteger());
        linha.descricao = cds.field(QStringLiteral("DES_MENU")).asString();
        linha.tipo = cds.field(QStringLiteral("TIPO")).asString();
        linha.programa = cds.field(QStringLiteral("PROGRAMA")).asString();
        const dataset::Field &pai = cds.field(QStringLiteral("MENU_PAI"));
        // A null must stay an absent parent; a stored 0 would be a parent code that the tree
        // builder does not treat as top level.
        if (!pai.isNull()) linha.menuPai = static_cast<qint32>(pai.asInteger());
        linhas.append(linha);
    }
    return linhas;
}

}  // namespace qxs::config
