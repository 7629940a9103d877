#include "sqltext/price_table.h"

#include <array>

#include "text_rules.h"

namespace qxs::sqltext {
namespace {

using namespace detail;

const std::array<QString, 4> kPriceColumns{"PRECO_PUBLICO_ATUAL", "PRECO_GARANTIA", "PRECO_ALTERNATIVO",
                                           "PRECO_A_VISTA"};
const QString kGarantia = "PRECO_GARANTIA";

QString blanks(int n) {
    return QString(n, u' ');
}

// The alias or table written before the "." at position dot: the whole name, dots of an owner included.
QString prefixBefore(const QString &statement, int dot) {
    int start = dot;
    while (start > 1 && (isNameChar(statement[start - 2]) || statement[start - 2] == u'.')) --start;
    return copy(statement, start, dot - start);
}

// Step 8.1: a column qualified by an alias or table.
QString rewriteQualified(QString st, const QString &x, int branch) {
    if (x == kGarantia) {
        if (pos(".PRECO_GARANTIA,", st) == 0) return st;
        const QString q = prefixBefore(st, pos(".PRECO_GARANTIA", st));
        const QString expression = geraSQLTabelaPreco(x, q, branch);
        st = replaceAll(st, q + ".PRECO_GARANTIA ", expression + "XXX ");
        return replaceAll(st, q + ".PRECO_GARANTIA,", expression + "XXX,");
    }
    const int p = pos("." + x, st);
    if (p == 0) return st;
    const QString q = prefixBefore(st, p);
    return replaceAll(st, q + "." + x, geraSQLTabelaPreco(x, q, branch) + "XXX");
}

// The trimmed characters after the first blank + X + "XXX", up to length of them; "" when there is none.
QString textAfterMarker(const QString &st, const QString &x, int length) {
    const QString marker = " " + x + "XXX";
    const int p = pos(marker, st);
    return p == 0 ? QString() : trim(copy(st, p + marker.size(), length));
}

// Step 8.2: a column written without a prefix.
QString rewriteUnqualified(QString st, const QString &x, int branch) {
    const QString after = textAfterMarker(st, x, x == kPriceColumns[0] ? 100 : 30);
    const bool present = pos(" " + x + " ", st) > 0 || pos(" " + x + ",", st) > 0;
    if (!present || beginsWith(after, x)) return st;
    const QString expression = geraSQLTabelaPreco(x, QString(), branch);
    st = replaceAll(st, " " + x + " ", expression + "XXX ");
    return replaceAll(st, " " + x + ",", expression + "XXX,");
}

// Step 8.3: the name that ends a rewritten column stays as its alias in a select list and goes elsewhere.
QString settleMarkers(QString st, const QString &x) {
    while (pos(" " + x + "XXX", st) > 0) {
        const QString after = textAfterMarker(st, x, 30);
        const bool selectList = beginsWith(after, ",") || beginsWith(up(after), "FROM");
        st = replaceFirst(st, x + "XXX", selectList ? x : QString());
    }
    return st;
}

}  // namespace

QString geraSQLTabelaPreco(const QString &column, const QString &prefix, int branch) {
    const QString p = prefix.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.") : prefix + ".";
    return " coalesce((select PRECO" + blanks(12) + "from PEC_TABELA_PRECO_ITEM ZZY" + blanks(17) +
           "inner join PEC_PARAMETRO PPZ on" + blanks(27) + "(PPZ.EMPRESA = ZZY.EMPRESA" + blanks(24) +
           "and PPZ.REVENDA = " + QString::number(branch) + blanks(23) + "and PPZ." + column +
           " = ZZY.TABELA" + ")" + blanks(11) + "where ZZY.EMPRESA" + blanks(6) + "= " + p + "EMPRESA" +
           blanks(13) + "and ZZY.ITEM_ESTOQUE = " + p + "ITEM_ESTOQUE)," + p + column + ") " + column;
}

QString verificaTabelaPreco(const QString &statement, int branch, bool colonAllowed) {
    QString st = statement;
    QString tail;
    // 1. The GROUP BY tail is set aside and comes back unchanged.
    const int group = lastPos(" GROUP BY", up(st));
    if (group > 0) {
        tail = from(st, group + 1);
        st = copy(st, 1, group);
    }
    // 2.-4. Statements that do not read the price columns this way are left alone.
    if (pos(" PEC_ITEM_ESTOQUE", st) == 0) return st + tail;
    if (pos(":", st) > 0 && !colonAllowed) return st + tail;
    if (pos(" PEC_TABELA_PRECO_ITEM PTP ", st) > 0 || pos(" PEC_TABELA_PRECO_ITEM ZZY ", st) > 0)
        return st + tail;
    // 5. Line breaks become blanks.
    st = replaceAll(st, "\n\r", " ");
    st = replaceAll(st, "\r\n", " ");
    // 6. One blank before each column name.
    const auto doubled = [&] {
        const QString u = up(st);
        return pos("  PRECO_PUBLICO_ATUAL", u) > 0 || pos("  PRECO_GARANTIA ", u) > 0 ||
               pos("  PRECO_ALTERNATIVO ", u) > 0 || pos("  PRECO_A_VISTA ", u) > 0;
    };
    while (doubled())
        for (const QString &x : kPriceColumns) st = replaceAll(st, "  " + x, " " + x);
    // 7. A name after a closing parenthesis is the alias of an expression: keep it out of step 8.
    for (const QString &x : kPriceColumns) {
        st = replaceAll(st, ")" + x, ") " + x);
        st = replaceAll(st, ") " + x, ") $$$" + x);
    }
    // 8. Each column in turn.
    for (const QString &x : kPriceColumns) {
        st = rewriteQualified(st, x, branch);
        st = rewriteUnqualified(st, x, branch);
        st = settleMarkers(st, x);
    }
    // 9. The aliases get their blank back.
    for (const QString &x : kPriceColumns) st = replaceAll(st, ") $$$" + x, ") " + x);
    return st + tail;
}

}  // namespace qxs::sqltext
