#include "sqltext/compat_banco.h"

#include <array>

#include "sqltext/converter_steps.h"
#include "sqltext/price_table.h"
#include "text_rules.h"

namespace qxs::sqltext {
namespace {

using namespace detail;

const std::array<QString, 10> kSpacingTokens{" SUM ", ",SUM ", " COUNT ", ",COUNT ", " MIN ",
                                             ",MIN ", " MAX ", ",MAX ",   " AVG ",   ",AVG "};

// Replace-all of an aggregate token by the token without its trailing blank, passing over an occurrence
// whose blank separates the name from a following word ("A.V MAX FROM" would run together otherwise).
QString closeUpAggregate(const QString &s, const QString &token, bool &changed) {
    const QString u = up(s);
    const QString replacement = token.left(token.size() - 1);
    QString out;
    qsizetype copied = 0;
    int start = 1;
    for (int p = posEx(token, u, start); p > 0; p = posEx(token, u, start)) {
        const qsizetype after = p - 1 + token.size();
        if (after < s.size() && isNameChar(s[after])) {
            start = p + token.size() - 1;  // the blank may begin the next occurrence
            continue;
        }
        out += QStringView(s).mid(copied, p - 1 - copied);
        out += replacement;
        copied = after;
        start = int(after) + 1;
        changed = true;
    }
    out += QStringView(s).mid(copied);
    return out;
}

const std::array<QString, 10> kColektraSpacingTokens{" SUM (", ",SUM (", " COUNT (", ",COUNT (", " MIN (",
                                                     ",MIN (", " MAX (", ",MAX (",   " AVG (",   ",AVG ("};

QString colektraAggregateSpacing(QString s) {
    const auto anyToken = [&] {
        const QString u = up(s);
        for (const QString &token : kColektraSpacingTokens)
            if (pos(token, u) > 0) return true;
        return false;
    };
    while (anyToken())
        for (const QString &token : kColektraSpacingTokens)
            s = replaceAll(s, token, token.left(token.size() - 2) + "(");
    return s;
}

bool isTerminatorWord(const QString &upperWord) {
    static const std::array<QString, 11> words{"LEFT",  "RIGHT", "INNER",  "FULL", "WHERE", "GROUP",
                                               "ORDER", "UNION", "HAVING", "JOIN", "CROSS"};
    for (const QString &w : words)
        if (upperWord == w) return true;
    return false;
}

// Where the join condition in r (which begins with " (") ends: the first of a whole word LEFT, RIGHT, INNER,
// FULL, WHERE, GROUP, ORDER, UNION, HAVING, JOIN or CROSS (not a column after "."), a comma, or a ")" that
// closes an enclosing group, outside the condition's own parentheses; 0 when the condition runs to the end.
int conditionEnd(const QString &r) {
    int depth = 0;
    for (int i = 2; i < r.size(); ++i) {
        const QChar c = r[i];
        if (c == u'(') ++depth;
        if (c == u')' && depth-- == 0) return i + 1;
        if (depth > 0) continue;
        if (c == u',') return i + 1;
        if (isNameChar(c) && !isNameChar(r[i - 1]) && r[i - 1] != u'.') {
            int end = i;
            while (end < r.size() && isNameChar(r[end])) ++end;
            if (isTerminatorWord(up(r.mid(i, end - i)))) return i + 1;
            i = end - 1;
        }
    }
    return 0;
}

const std::array<std::pair<QString, QString>, 15> kSqlServerNames{{
    {" DATE ", " DATETIME "},
    {" DATE)", " DATETIME)"},
    {"CURRENT_DATE", "CURRENT_TIMESTAMP"},
    {" NUMBER ", " NUMERIC "},
    {" NUMBER)", " NUMERIC)"},
    {" NUMBER(", " NUMERIC("},
    {" SUBSTR(", " SUBSTRING( "},
    {" SUBSTR ", " SUBSTRING  "},
    {"(SUBSTR(", "(SUBSTRING( "},
    {"(SUBSTR ", "(SUBSTRING  "},
    {"||SUBSTR ", "||SUBSTRING "},
    {"||SUBSTR(", "||SUBSTRING("},
    {"+SUBSTR ", "+SUBSTRING "},
    {"+SUBSTR(", "+SUBSTRING("},
    {"||", "+"},
}};

}  // namespace

namespace steps {

QString aggregateSpacing(const QString &statement, ConverterBuild build) {
    if (build == ConverterBuild::Colektra) return colektraAggregateSpacing(statement);
    QString s = statement;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const QString &token : kSpacingTokens) s = closeUpAggregate(s, token, changed);
    }
    return s;
}

QString joinConditionBrackets(const QString &statement, ConverterBuild build) {
    const bool colektra = build == ConverterBuild::Colektra;
    QString out;
    QString rest = statement;
    bool blankAfterOn = false;
    for (int p = pos(" ON ", up(rest)); p > 0; p = pos(" ON ", up(rest))) {
        // Colektra's build leaves a condition unbracketed with its blank after ON; keep that blank when the
        // next ON's text is appended.
        if (blankAfterOn) out += u' ';
        blankAfterOn = false;
        out += trim(copy(rest, 1, p + 3));
        rest = colektra ? from(rest, p + 3) : trim(from(rest, p + 3));
        if (beginsWith(colektra ? trim(rest) : rest, "(")) continue;
        if (colektra) {
            const QString u = up(rest);
            if (pos("LEFT ", u) == 0 && pos("RIGHT ", u) == 0 && pos("INNER ", u) == 0 &&
                pos("FULL ", u) == 0 && pos("WHERE ", u) == 0) {
                blankAfterOn = true;
                continue;
            }
            rest = " (" + trim(rest);
        } else {
            rest = " (" + rest;
        }
        const int k = conditionEnd(rest);
        if (k > 0) {
            out += " " + trim(copy(rest, 1, k - 1)) + ") ";
            rest = trim(from(rest, k));
        } else {
            rest += ") ";
        }
    }
    return out + rest;
}

QString sqlServerNames(const QString &statement) {
    QString s = statement;
    for (const auto &[oldName, newName] : kSqlServerNames) s = replaceAll(s, oldName, newName);
    return s;
}

}  // namespace steps

QString compatBanco(const QString &statement, const QString &kind, int branch, bool colonAllowed,
                    ConverterBuild build) {
    QString s =
        build == ConverterBuild::Server ? statement : verificaTabelaPreco(statement, branch, colonAllowed);
    if (up(kind) != u"SQLSERVER") return s;
    s = steps::aggregateSpacing(s, build);
    s = steps::joinConditionBrackets(s, build);
    s = steps::aggregatesOverSubselects(s);
    s = rtl::stringReplace(s, "\n", " ", rtl::ReplaceAll);
    s = steps::concatenationCasts(s);
    s = steps::sqlServerNames(s);
    return trim(s);
}

}  // namespace qxs::sqltext
