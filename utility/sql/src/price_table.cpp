#include "sqltext/price_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "price_step.h"
#include "protected_text.h"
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

// Position (1-based) of the first occurrence of pattern in the statement, as written; 0 when there is none.
int find(const QString &statement, QStringView pattern, qsizetype from = 0) {
    return int(indexExact(statement, pattern, from) + 1);
}

// The alias or table written before the "." at position dot: the whole name, dots of an owner included.
QString prefixBefore(const QString &statement, int dot) {
    int start = dot;
    while (start > 1 && (isNameChar(statement[start - 2]) || statement[start - 2] == u'.')) --start;
    return copy(statement, start, dot - start);
}

// The price expressions that step 8 writes. Each can stand in the statement as a short text until the
// statement is complete: a blank, a private-use character and two that number it, then ") X" as the
// expression ends. No rule of the later columns reads the inside of an expression (from "coalesce" up to
// its last ")") as long as its prefix holds no price column's name and no "$": every text they look for
// holds a price column's name or "$$$", and only the expression's first blank and its ") X" can be part of
// one. So every column's rules read a statement of about the size of the one given, and the insides are
// written once, at the end.
class Expressions {
public:
    // Stand-ins only where the statement has no private-use character of their kind.
    Expressions(const QString &statement, bool standIns)
        : standIns_(standIns && !statement.contains(QChar(kStandIn))) {}

    // The text that replaces column x under prefix q; nothing when a stand-in was wanted but the prefix
    // could be read by a later rule.
    std::optional<QString> of(const QString &x, const QString &q, int branch) {
        const QString expression = geraSQLTabelaPreco(x, q, branch);
        if (!standIns_) return expression;
        if (!inertPrefix(q)) return std::nullopt;
        const qsizetype closing = expression.size() - x.size() - 2;  // the ") X" that ends it
        const auto id = int(insides_.size());
        insides_.push_back(expression.mid(1, closing - 1));
        QString standIn = " ";
        standIn += QChar(kStandIn);
        standIn += QChar(char16_t(kStandInDigitBase + id / kStandInDigits));
        standIn += QChar(char16_t(kStandInDigitBase + id % kStandInDigits));
        standIn += QStringView(expression).mid(closing);
        return standIn;
    }

    std::vector<QString> takeInsides() { return std::move(insides_); }

private:
    // A prefix of ASCII name characters and dots without "$" and without "PRECO" (in any letter case).
    static bool inertPrefix(const QString &q) {
        for (const QChar c : q)
            if (c.unicode() >= 0x80 || c == u'$' || (!isNameChar(c) && c != u'.')) return false;
        return indexIgnoringCase(q, u"PRECO") < 0;
    }

    bool standIns_;
    std::vector<QString> insides_;
};

// Step 8.1: a column qualified by an alias or table. Nothing when its expression cannot stand in.
std::optional<QString> rewriteQualified(QString st, const QString &x, int branch, Expressions &expressions) {
    if (x == kGarantia) {
        // Only a statement that has the column before a comma somewhere; the prefix is that of its first
        // occurrence.
        const QString column = ".PRECO_GARANTIA";
        const int first = find(st, column);
        if (first == 0) return st;
        PatternFinder columns(st, column, Qt::CaseSensitive);
        qsizetype p = first - 1;
        while (p >= 0 && !(p + column.size() < st.size() && st.at(p + column.size()) == u','))
            p = columns.next(p + 1);
        if (p < 0) return st;
        const QString q = prefixBefore(st, first);
        const std::optional<QString> expression = expressions.of(x, q, branch);
        if (!expression) return std::nullopt;
        st = replaceAll(st, q + ".PRECO_GARANTIA ", *expression + "XXX ");
        return replaceAll(st, q + ".PRECO_GARANTIA,", *expression + "XXX,");
    }
    const int p = find(st, QString("." + x));
    if (p == 0) return st;
    const QString q = prefixBefore(st, p);
    const std::optional<QString> expression = expressions.of(x, q, branch);
    if (!expression) return std::nullopt;
    return replaceAll(st, q + "." + x, *expression + "XXX");
}

// The trimmed characters after the first blank + X + "XXX", up to length of them; "" when there is none.
QString textAfterMarker(const QString &st, const QString &x, int length) {
    const QString marker = " " + x + "XXX";
    const int p = find(st, marker);
    return p == 0 ? QString() : trim(copy(st, p + marker.size(), length));
}

// Step 8.2: a column written without a prefix.
QString rewriteUnqualified(QString st, const QString &x, int branch, Expressions &expressions) {
    // Present: the name after a blank and before a blank or a comma somewhere.
    const QString name = " " + x;
    PatternFinder names(st, name, Qt::CaseSensitive);
    qsizetype p = names.next(0);
    const auto endsName = [&](qsizetype at) {
        return at < st.size() && (st.at(at) == u' ' || st.at(at) == u',');
    };
    while (p >= 0 && !endsName(p + name.size())) p = names.next(p + 1);
    if (p < 0) return st;
    const QString after = textAfterMarker(st, x, x == kPriceColumns[0] ? 100 : 30);
    if (beginsWith(after, x)) return st;
    const QString expression = *expressions.of(x, QString(), branch);  // its prefix is the item table
    st = replaceAll(st, " " + x + " ", expression + "XXX ");
    return replaceAll(st, " " + x + ",", expression + "XXX,");
}

// Step 8.3, one marker at a time: while the statement holds a blank, X and "XXX", the text after the first
// one decides whether its first X + "XXX" (in any letter case) keeps X as the alias.
QString settleMarkersOneByOne(QString st, const QString &x) {
    while (pos(" " + x + "XXX", st) > 0) {
        const QString after = textAfterMarker(st, x, 30);
        const bool selectList = beginsWith(after, ",") || beginsWith(up(after), "FROM");
        st = replaceFirst(st, x + "XXX", selectList ? x : QString());
    }
    return st;
}

// Step 8.3: the name that ends a rewritten column stays as its alias in a select list and goes elsewhere.
// Where every X + "XXX" is one that a rewriting wrote (in capitals, after a blank, not followed by another
// "XXX"), the markers are settled from left to right in one pass, each by the 30 characters after it;
// otherwise one by one, as the rule reads.
QString settleMarkers(QString st, const QString &x) {
    const QString marked = x + "XXX";
    std::vector<std::pair<qsizetype, bool>> markers;  // position, whether the name stays
    PatternFinder finder(st, marked, Qt::CaseInsensitive);
    for (qsizetype p = finder.next(0); p >= 0; p = finder.next(p + marked.size())) {
        const bool written = p > 0 && st.at(p - 1) == u' ' &&
                             QStringView(st).mid(p, marked.size()) == marked &&
                             !upperAt(st, p + marked.size(), QLatin1String("XXX"));
        if (!written) return settleMarkersOneByOne(std::move(st), x);
        const QString after = trim(st.mid(p + marked.size(), 30));
        markers.emplace_back(p, beginsWith(after, ",") || beginsWith(up(after), "FROM"));
    }
    if (markers.empty()) return st;
    // The text closes up in place over the markers (and the names that go).
    QChar *text = st.data();
    qsizetype written = markers.front().first;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const auto [p, keepsName] = markers[i];
        if (keepsName) {
            std::copy(text + p, text + p + x.size(), text + written);
            written += x.size();
        }
        const qsizetype from = p + marked.size();
        const qsizetype to = i + 1 < markers.size() ? markers[i + 1].first : st.size();
        std::copy(text + from, text + to, text + written);
        written += to - from;
    }
    st.truncate(written);
    return st;
}

// Step 6: each price column takes one blank before it. The rule shrinks every run of two or more blanks
// before a column name (written in capitals then) by one blank per turn, for as long as a run of two or more
// stands before PRECO_PUBLICO_ATUAL, or before one of the other names followed by a blank. So every such run
// loses as many blanks as the longest of those less one, keeping one at least.
QString oneBlankBeforeColumns(const QString &st) {
    struct Run {
        qsizetype start;  // first blank of the run
        qsizetype name;   // position of the column name
        int column;
    };
    std::vector<Run> runs;
    qsizetype turns = 0;
    for (int c = 0; c < int(kPriceColumns.size()); ++c) {
        const QString &x = kPriceColumns[std::size_t(c)];
        PatternFinder names(st, x, Qt::CaseInsensitive);
        for (qsizetype p = names.next(0); p >= 0; p = names.next(p + x.size())) {
            qsizetype start = p;
            while (start > 0 && st[start - 1] == u' ') --start;
            if (p - start < 2) continue;
            runs.push_back({start, p, c});
            const bool counts = c == 0 || (p + x.size() < st.size() && st[p + x.size()] == u' ');
            if (counts) turns = std::max(turns, p - start - 1);
        }
    }
    if (turns == 0) return st;
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.name < b.name; });
    QString out;
    out.reserve(st.size());
    qsizetype copied = 0;
    for (const Run &run : runs) {
        const QString &x = kPriceColumns[std::size_t(run.column)];
        out += QStringView(st).mid(copied, run.start - copied);
        out += QString(std::max<qsizetype>(1, run.name - run.start - turns), u' ');
        out += x;
        copied = run.name + x.size();
    }
    out += QStringView(st).mid(copied);
    return out;
}

// Steps 8 and 9, with the expressions standing in (their insides in insides) or written in place; nothing
// when one could not stand in.
std::optional<QString> rewriteEachColumn(QString st, int branch, std::vector<QString> *insides) {
    Expressions expressions(st, insides != nullptr);
    for (const QString &x : kPriceColumns) {
        // Every rule of a column reads its name (in any letter case).
        if (indexIgnoringCase(st, x) < 0) continue;
        std::optional<QString> qualified = rewriteQualified(std::move(st), x, branch, expressions);
        if (!qualified) return std::nullopt;
        st = rewriteUnqualified(*std::move(qualified), x, branch, expressions);
        st = settleMarkers(std::move(st), x);
    }
    // 9. The aliases get their blank back.
    if (find(st, u"$$$") > 0) {
        for (const QString &x : kPriceColumns) {
            st = replaceAll(st, ") $$$" + x, ") " + x);
            st = replaceAll(st, " AS $$$" + x, " AS " + x);
        }
    }
    if (insides) *insides = expressions.takeInsides();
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
    return passingOverLiterals(
        statement, [&](const QString &text) { return rewritePriceColumns(text, branch, colonAllowed); });
}

namespace detail {

QString writeOutStandIns(const QString &st, const std::vector<QString> &insides) {
    if (insides.empty()) return st;
    const auto idAt = [&](qsizetype p) {
        return std::size_t(st.at(p + 1).unicode() - kStandInDigitBase) * kStandInDigits +
               (st.at(p + 2).unicode() - kStandInDigitBase);
    };
    std::vector<qsizetype> at;
    qsizetype size = st.size();
    for (qsizetype p = st.indexOf(QChar(kStandIn)); p >= 0; p = st.indexOf(QChar(kStandIn), p + 3)) {
        at.push_back(p);
        size += insides[idAt(p)].size() - 3;
    }
    QString out;
    reserveForWriting(out, size);
    qsizetype copied = 0;
    for (const qsizetype p : at) {
        out += QStringView(st).mid(copied, p - copied);
        out += insides[idAt(p)];
        copied = p + 3;
    }
    out += QStringView(st).mid(copied);
    return out;
}

QString rewritePriceColumns(const QString &statement, int branch, bool colonAllowed) {
    std::vector<QString> insides;
    return writeOutStandIns(rewritePriceColumns(statement, branch, colonAllowed, insides), insides);
}

QString rewritePriceColumns(const QString &statement, int branch, bool colonAllowed,
                            std::vector<QString> &insides) {
    insides.clear();
    QString st = statement;
    QString tail;
    // 1. The GROUP BY tail is set aside and comes back unchanged.
    const qsizetype group = [&] {  // its blank, the last one in any letter case
        qsizetype last = -1;
        PatternFinder groups(st, u" GROUP BY", Qt::CaseInsensitive);
        for (qsizetype p = groups.next(0); p >= 0; p = groups.next(p + 1)) last = p;
        return last;
    }();
    if (group >= 0) {
        tail = st.mid(group + 1);
        st.truncate(group + 1);
    }
    // 2.-4. Statements that do not read the price columns this way are left alone.
    if (find(st, u" PEC_ITEM_ESTOQUE") == 0) return st + tail;
    if (!colonAllowed && st.contains(u':')) return st + tail;
    if (find(st, u" PEC_TABELA_PRECO_ITEM PTP ") > 0 || find(st, u" PEC_TABELA_PRECO_ITEM ZZY ") > 0)
        return st + tail;
    // 5. Line breaks become blanks.
    st = replaceAll(st, "\n\r", " ");
    st = replaceAll(st, "\r\n", " ");
    // 6. One blank before each column name.
    st = oneBlankBeforeColumns(st);
    // 7. A name after a closing parenthesis is the alias of an expression: keep it out of step 8.
    for (const QString &x : kPriceColumns) {
        st = replaceAll(st, ")" + x, ") " + x);
        st = replaceAll(st, ") " + x, ") $$$" + x);
        // So is a name after AS: the alias of a rewritten column stays after its expression.
        st = replaceAll(st, " AS " + x, " AS $$$" + x);
    }
    // 8. Each column in turn, its expressions standing in where they can (else all written at once).
    std::optional<QString> rewritten = rewriteEachColumn(st, branch, &insides);
    if (!rewritten) rewritten = rewriteEachColumn(st, branch, nullptr);
    return tail.isEmpty() ? *std::move(rewritten) : *rewritten + tail;
}

}  // namespace detail
}  // namespace qxs::sqltext
