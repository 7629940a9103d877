// Aggregates over correlated sub-selects, rewritten for SQL Server: MAX((SELECT P.V FROM PEC P WHERE P.ID =
// A.ID)) becomes MAX((T1.VALOR)) with " left outer join (select P.ID,  P.V  VALOR FROM PEC P) T1 on ( T1.ID =
// A.ID)" put after the outer alias A. The numbered comments follow the rules' own steps.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "sqltext/converter_steps.h"
#include "text_rules.h"

namespace qxs::sqltext::steps {
namespace {

using namespace detail;

// Scan order of the aggregate names.
const std::array<QString, 5> kNames{"MAX", "SUM", "AVG", "MIN", "COUNT"};
// Order in which the hold names are turned back at the end of a pass.
const std::array<QString, 5> kRestoreOrder{"MAX", "MIN", "SUM", "AVG", "COUNT"};
const QString kPlaceholder = " PONTO_DE_SUBSTITUICAO ";
// A guard on the turns of one call, far above what any statement of the system needs.
constexpr int kMaxTurns = 10000;

QString holdName(const QString &name) {
    return "SUBSTITUI" + name.left(2);
}

// The statement of one pass with its upper-cased copy (same positions). An aggregate that has been looked at
// gets its hold name; in these copies it is first only blotted out with characters that match nothing, so
// that every position stays where it was, and the hold names are written when the text is taken. A hold name
// never makes a new occurrence of an aggregate name, FROM or SELECT (it begins with "S" and is followed by
// "(" or a blank), and blots out the same ones as the hold name, so every search finds what it found in the
// text with the hold names. Between two conversions the search for each name resumes where it stopped.
class Working {
public:
    Working(const QString &text, ContaCaractere contaCaractere) : conta_(contaCaractere) { set(text); }

    // The statement with its hold names.
    QString text() const { return textOf(0, w_.size()); }

    void set(const QString &text) {
        w_ = text;
        u_ = up(text);
        from_.fill(1);
        held_.clear();
        for (Argument &a : arguments_) a = {};
        indexed_ = false;
    }

    // Position of the "(" that opens the argument of the first occurrence of the name (the trimmed text after
    // it begins with "("); 0 when the name does not occur or opens nothing.
    int argumentOf(std::size_t name) {
        if (from_[name] == 0) return 0;
        const int p = posEx(kNames[name], u_, from_[name]);
        from_[name] = p;
        if (p == 0) return 0;
        Argument &a = arguments_[name];
        if (a.name != p) {
            int i = p + kNames[name].size();
            while (i <= w_.size() && w_[i - 1] <= u' ') ++i;
            a = {p, i <= w_.size() && w_[i - 1] == u'(' ? i : 0};
        }
        return a.open;
    }

    // The first occurrence of the name, found by argumentOf, gets its hold name.
    void hold(std::size_t name) {
        const int p = from_[name];
        for (int i = 0; i < kNames[name].size(); ++i) {
            w_[p - 1 + i] = kBlot;
            u_[p - 1 + i] = kBlot;
        }
        held_.emplace(qsizetype(p - 1), name);
        from_[name] = p + kNames[name].size();
    }

    // The argument T (the text from the "(" at position open) holds a sub-select.
    bool qualifies(int open) {
        index();
        const qsizetype selectAt = firstFrom(selects_, open - 1);
        if (selectAt < 0) return false;
        const qsizetype select = selectAt - (open - 1) + 1;  // 1-based in T
        const qsizetype parenAt = nextClose_[std::size_t(open - 1)];
        if (parenAt < w_.size() && parenAt - (open - 1) + 1 > select) return true;
        // The head of T up to SELECT: more "(" than ")" + 1, and no FROM.
        const qsizetype headEnd = open - 1 + select;
        int opened = 0, closed = 0;
        if (conta_) {
            const QString head = textOf(open - 1, headEnd);
            opened = conta_(head, u'(');
            closed = conta_(head, u')');
        } else {
            opened = opens_[std::size_t(headEnd)] - opens_[std::size_t(open - 1)];
            closed = closes_[std::size_t(headEnd)] - closes_[std::size_t(open - 1)];
        }
        return closed + 1 < opened && !fromIn(open - 1, headEnd);
    }

    // The sub-select of the chosen name's argument, as the conversion takes it from the text: from the first
    // SELECT after the name up to the parenthesis that closes the argument (to the end of the trimmed text
    // when none does).
    QString subSelect(std::size_t name) const {
        const qsizetype select = firstFrom(selects_, from_[name] - 1 + kNames[name].size());
        int depth = 0;
        for (qsizetype i = select; i < w_.size(); ++i) {
            depth += (w_[i] == u'(') - (w_[i] == u')');
            if (depth < 0) return textOf(select, i);
        }
        qsizetype end = w_.size();
        while (end > select && w_[end - 1] <= u' ') --end;
        return textOf(select, end);
    }

private:
    static constexpr char16_t kBlot = 0xE000;

    struct Argument {
        int name = 0;  // the occurrence looked at
        int open = 0;  // what argumentOf found for it
    };

    // What qualifies reads, made once per text when it is first asked.
    void index() {
        if (indexed_) return;
        indexed_ = true;
        const std::size_t n = std::size_t(w_.size());
        opens_.assign(n + 1, 0);
        closes_.assign(n + 1, 0);
        nextClose_.assign(n + 1, qsizetype(n));
        for (std::size_t i = 0; i < n; ++i) {
            opens_[i + 1] = opens_[i] + (w_[qsizetype(i)] == u'(');
            closes_[i + 1] = closes_[i] + (w_[qsizetype(i)] == u')');
        }
        for (std::size_t i = n; i-- > 0;)
            nextClose_[i] = w_[qsizetype(i)] == u')' ? qsizetype(i) : nextClose_[i + 1];
        selects_ = occurrences(u"SELECT");
        froms_ = occurrences(u"FROM");
    }

    std::vector<qsizetype> occurrences(QStringView word) const {
        std::vector<qsizetype> found;
        for (qsizetype p = u_.indexOf(word); p >= 0; p = u_.indexOf(word, p + 1)) found.push_back(p);
        return found;
    }
    static qsizetype firstFrom(const std::vector<qsizetype> &positions, qsizetype from) {
        const auto it = std::lower_bound(positions.begin(), positions.end(), from);
        return it == positions.end() ? -1 : *it;
    }
    // An occurrence of FROM, not blotted out, wholly inside the text from..end-1.
    bool fromIn(qsizetype from, qsizetype end) const {
        for (auto it = std::lower_bound(froms_.begin(), froms_.end(), from);
             it != froms_.end() && *it + 4 <= end; ++it)
            if (QStringView(u_).mid(*it, 4) == u"FROM") return true;
        return false;
    }
    // The text from..end-1 with the hold names written in.
    QString textOf(qsizetype from, qsizetype end) const {
        if (held_.empty()) return w_.mid(from, end - from);
        QString out;
        out.reserve(end - from + qsizetype(held_.size()) * 8);
        qsizetype copied = from;
        for (auto it = held_.lower_bound(from); it != held_.end() && it->first < end; ++it) {
            out += QStringView(w_).mid(copied, it->first - copied);
            out += holdName(kNames[it->second]);
            copied = it->first + kNames[it->second].size();
        }
        out += QStringView(w_).mid(copied, end - copied);
        return out;
    }

    ContaCaractere conta_;
    QString w_;
    QString u_;
    std::array<int, kNames.size()> from_{};
    std::array<Argument, kNames.size()> arguments_{};
    std::map<qsizetype, std::size_t> held_;  // the first position of each held name: its index in kNames
    bool indexed_ = false;
    std::vector<int> opens_, closes_;  // counts before each position
    std::vector<qsizetype> nextClose_;
    std::vector<qsizetype> selects_, froms_;
};

// The aliases of the sub-select's FROM list. Entries that a conversion does not write keep what an earlier
// conversion of the same pass wrote; the table grows past 15 for a longer list.
class AliasTable {
public:
    void set(std::size_t index, const QString &alias) {
        if (index >= entries_.size()) entries_.resize(index + 1);
        entries_[index] = alias;
    }
    bool contains(const QString &candidate) const {
        return std::find(entries_.begin(), entries_.end(), candidate) != entries_.end();
    }

private:
    std::vector<QString> entries_ = std::vector<QString>(15);
};

// 6. The word after each table name of the FROM list f.
void collectAliases(QString f, AliasTable &aliases) {
    for (std::size_t k = 0; !trim(f).isEmpty(); ++k) {
        const QString firstWord = up(copy(f, 1, pos(" ", f) - 1));
        if (firstWord == u"LEFT" || firstWord == u"RIGHT" || firstWord == u"INNER" || firstWord == u"FULL") {
            f = trim(from(f, pos("JOIN ", up(f)) + 4));
            f = replaceFirst(f, " ON ", " ");
            f = replaceFirst(f, " ON(", "(");
            const int end = balancedEnd(f);
            if (end > 0) {
                const int open = pos("(", f);
                f = replaceFirst(f, copy(f, open, end - open + 1), " ");
            }
        }
        f = trim(from(f, pos(" ", f))) + " ";
        const int comma = pos(",", f);
        if (comma > 0) {
            aliases.set(k, trim(copy(f, 1, comma - 1)));
            f = trim(from(f, comma + 1)) + " ";
            continue;
        }
        const int blank = pos(" ", f);
        aliases.set(k, trim(copy(f, 1, blank - 1)));
        f = trim(from(f, blank + 1));
        const int paren = pos(")", f);
        const int nextComma = pos(",", f);
        if (paren > 0 && nextComma > 0) f = trim(from(f, std::min(paren, nextComma) + 1));
    }
}

QString whereConditions(const QString &sub) {
    return trim(from(sub, pos(" WHERE ", up(sub)) + 6)) + " ";
}

// 7. The first name before a "." in the WHERE comparisons that is not an alias of the sub-select.
QString outerAlias(const QString &sub, const AliasTable &aliases) {
    QString c = replaceAll(whereConditions(sub), " AND ", " ");
    while (!trim(c).isEmpty()) {
        const int equals = pos("=", c);
        QString l = copy(c, 1, equals);
        c = trim(from(c, equals + 1)) + " ";
        const int blank = pos(" ", c);
        l += copy(c, 1, blank);
        c = trim(from(c, blank + 1)) + " ";
        QString candidate;
        for (QChar ch : l) {
            candidate += ch;
            if (ch == u'.') {
                candidate = trim(rtl::delete_(candidate, pos(".", candidate), 1));
                if (!aliases.contains(candidate)) return candidate;
                candidate.clear();
            } else if (ch == u' ' || ch == u'=') {
                candidate.clear();
            }
        }
    }
    return QString();
}

bool aggregates(const QString &expression) {
    static const std::array<QString, 10> names{"MAX",         "MIN",         "SUM",         "AVG",
                                               "COUNT",       "SUBSTITUIMA", "SUBSTITUIMI", "SUBSTITUISU",
                                               "SUBSTITUIAV", "SUBSTITUICO"};
    const QString u = up(" " + expression);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return pos(" " + name, u) > 0 || pos("(" + name, u) > 0; });
}

// One sub-select being turned into a derived table.
struct Conversion {
    QString sub;         // the sub-select
    QString expression;  // E, its select expression
    QString alias;       // A, the outer alias
    QString join;        // J, the join condition
    QString table;       // "T" and the conversion number

    bool refersToOuter(const QString &condition) const {
        return pos(" " + alias + ".", condition) > 0 || pos("=" + alias + ".", condition) > 0;
    }

    // Taking over a correlation: its inner column moves to the derived table's select list (and GROUP BY
    // when the select expression aggregates) and the condition joins J.
    void takeOver(QString condition, const QString &separator) {
        const int equals = pos("=", condition);
        const QString inner = pos(alias + ".", condition) > equals ? trim(copy(condition, 1, equals - 1))
                                                                   : trim(from(condition, equals + 1));
        const int dot = pos(".", inner);
        if (dot > 0)
            condition = replaceFirst(condition, inner, table + from(inner, dot));
        else if (pos("=" + inner, condition) > 0)
            condition = replaceFirst(condition, "=" + inner, "=" + table + "." + inner);
        else
            condition = replaceFirst(condition, " " + inner, " " + table + "." + inner);
        join = join.isEmpty() ? condition : join + " and " + condition;
        const int distinct = pos("DISTINCT", up(sub));
        if (distinct >= 1 && distinct <= 11)
            sub = "select distinct " + inner + "," + from(sub, distinct + 8);
        else
            sub = "select " + inner + separator + from(sub, 7);
        if (aggregates(expression)) {
            const QString u = up(sub);
            if (pos("GROUP", u) > 0 && pos("BY", u) > 0)
                sub += ", " + inner;
            else
                sub = trim(sub) + " Group by " + inner;
        }
    }

    // 8. The conditions that name the outer alias leave the sub-select and become the join condition.
    void takeOverCorrelations() {
        QString c = whereConditions(sub);
        while (!trim(c).isEmpty()) {
            const int andPos = pos("AND ", up(c));
            if (andPos == 0) {
                const QString condition = " " + trim(c);
                if (pos("SELECT", up(condition)) == 0 && refersToOuter(condition)) {
                    sub = replaceFirst(sub, condition, " ");
                    takeOver(condition, ", ");
                }
                break;
            }
            const QString condition = " " + trim(copy(c, 1, andPos - 1)) + " ";
            if (pos("SELECT", up(condition)) > 0) {
                c = trim(from(c, balancedPrefix(c).size() + 1)) + " ";
                continue;
            }
            if (refersToOuter(condition)) {
                sub = replaceFirst(sub, copy(c, 1, andPos + 2), " ");
                takeOver(condition, ",");
            }
            c = trim(from(c, andPos + 3)) + " ";
        }
    }
};

// V of the clean-up, built from the last character of a text to its first; kept reversed so that putting a
// character in front is an append.
class BuiltBackwards {
public:
    void putInFront(QChar c) { reversed_.append(c); }
    qsizetype size() const { return reversed_.size(); }
    QChar at(qsizetype i) const { return reversed_[reversed_.size() - 1 - i]; }
    qsizetype indexOf(QChar c, qsizetype start = 0) const {
        for (qsizetype i = start; i < size(); ++i)
            if (at(i) == c) return i;
        return -1;
    }
    QString mid(qsizetype start, qsizetype count) const {
        QString s;
        for (qsizetype i = start; i < start + count && i < size(); ++i) s += at(i);
        return s;
    }
    void dropFront(qsizetype count) { reversed_.chop(count); }
    void trimFront() {
        while (size() > 0 && at(0) <= u' ') dropFront(1);
    }
    QString text() const {
        QString s = reversed_;
        std::reverse(s.begin(), s.end());
        return s;
    }

private:
    QString reversed_;
};

// 9. A dangling AND or WHERE before GROUP BY is dropped and a run of blanks before GROUP shrinks to one.
QString tidyBeforeGroup(const QString &sub) {
    BuiltBackwards v;
    for (qsizetype i = sub.size() - 1; i >= 0; --i) {
        if (sub[i] == u' ') {
            const qsizetype blank = v.indexOf(u' ');
            if (blank >= 0) {
                const QString w1 = up(v.mid(0, blank));
                const qsizetype next = v.indexOf(u' ', blank + 1);
                const QString w2 = next >= 0 ? up(trim(v.mid(blank + 1, next - blank))) : QString();
                if ((w1 == u"AND" || w1 == u"WHERE") && w2 == u"GROUP")
                    v.dropFront(blank);
                else if (w2 == u"GROUP")
                    v.trimFront();
            }
        }
        v.putInFront(sub[i]);
    }
    return v.text();
}

QString cleanUp(QString sub) {
    sub = trim(sub);
    const auto lastWord = [](const QString &s) { return up(from(s, lastPos(" ", s) + 1)); };
    if (lastWord(sub) == u"WHERE") sub = trim(copy(sub, 1, sub.size() - 5));
    if (lastWord(sub) == u"AND") sub = trim(copy(sub, 1, sub.size() - 3));
    if (pos("GROUP", up(sub)) > 0) sub = tidyBeforeGroup(sub);
    return sub;
}

// 12. The join goes after the outer alias's own ON group, or after the alias followed by a blank, a carriage
// return or a comma. (The ON test is made only where the alias was found.)
QString placeJoin(QString r, const QString &alias, const QString &join) {
    const int s = pos(up(" " + alias + " "), up(r));
    const int afterAlias = s + 2 + alias.size();
    if (s > 0 && up(copy(trim(from(r, afterAlias)), 1, 2)) == u"ON") {
        const QString group = balancedPrefix(from(r, afterAlias));
        return replaceFirst(r, group, group + join);
    }
    r = replaceFirst(r, " " + alias + " ", " " + alias + " " + join);
    r = replaceFirst(r, " " + alias + "\r", " " + alias + "\r" + join);
    return replaceFirst(r, " " + alias + ",", " " + alias + join + ",");
}

// The conversion of the chosen aggregate name in w as conversion number n. Null when the rules cannot make
// a valid join of it (no FROM or WHERE, no outer alias, no correlation, the alias not found after it): the
// aggregate is then left as it is.
std::optional<QString> convert(const Working &current, std::size_t chosen, int n, AliasTable &aliases) {
    const QString &name = kNames[chosen];
    Conversion cv;
    cv.table = "T" + QString::number(n);
    // 1. The sub-select runs from SELECT up to the parenthesis that closes the aggregate's argument.
    cv.sub = current.subSelect(chosen);
    const QString subSelect = cv.sub;
    // 3.-4. The select expression gets the name VALOR.
    const QString selected = trim(from(cv.sub, 7));
    cv.expression = copy(selected, 1, pos(" FROM", up(selected)));
    if (pos("(", cv.expression) > 0) cv.expression = balancedPrefix(selected);
    cv.sub = replaceFirst(cv.sub, cv.expression, cv.expression + " VALOR ");
    // 5. The FROM list.
    const int fromPos = pos(" FROM ", up(cv.sub));
    if (fromPos == 0 || pos(" WHERE ", up(cv.sub)) == 0) return std::nullopt;
    const int wherePos = pos(" WHERE ", up(from(cv.sub, fromPos + 5)));
    // 6.-7.
    collectAliases(trim(copy(cv.sub, fromPos + 5, wherePos)) + " ", aliases);
    cv.alias = outerAlias(cv.sub, aliases);
    if (cv.alias.isEmpty()) return std::nullopt;
    // 8.
    cv.takeOverCorrelations();
    if (cv.join.isEmpty()) return std::nullopt;
    // 2. (Steps 3 to 8 read only the sub-select; the statement is taken once they found a join.)
    QString w = replaceFirst(current.text(), subSelect, kPlaceholder);
    // 9.-10.
    const QString join = " left outer join (" + cleanUp(cv.sub) + ") " + cv.table + " on (" + cv.join + ")";
    // 11.
    const int h = pos(kPlaceholder, up(w));
    w = replaceFirst(w, kPlaceholder, cv.table + ".VALOR");
    const QString r = from(w, h);
    // 12.-13.
    const QString joined = placeJoin(r, cv.alias, join);
    if (joined == r) return std::nullopt;
    w = copy(w, 1, h - 1) + joined;
    // 14.
    return replaceFirst(w, name, holdName(name));
}

QString restoreHoldNames(QString w) {
    if (indexIgnoringCase(w, u"SUBSTITUI") < 0) return w;
    for (const QString &name : kRestoreOrder) w = replaceAll(w, holdName(name), name);
    return w;
}

}  // namespace

QString aggregatesOverSubselects(const QString &statement, ContaCaractere contaCaractere) {
    const bool anyName = std::any_of(kNames.begin(), kNames.end(), [&](const QString &name) {
        return indexIgnoringCase(statement, name) >= 0;
    });
    if (!anyName) return restoreHoldNames(statement);
    QString result = statement;
    int conversions = 0;
    int turns = 0;
    for (bool converted = true; converted;) {
        converted = false;
        Working current(result, contaCaractere);
        AliasTable aliases;
        // A turn runs while some name opens an argument. The hold names that a turn's earlier names get
        // never change whether a later name opens one, so the test is made on the way.
        while (turns < kMaxTurns) {
            bool anyOpens = false;
            std::optional<std::size_t> chosen;
            for (std::size_t name = 0; name < kNames.size(); ++name) {
                const int open = current.argumentOf(name);
                if (open == 0) continue;
                anyOpens = true;
                if (current.qualifies(open))
                    chosen = name;
                else
                    current.hold(name);
            }
            if (!anyOpens) break;
            ++turns;
            if (!chosen) continue;
            AliasTable working = aliases;
            const auto next = conversions < kMaxAggregateConversions
                                  ? convert(current, *chosen, conversions + 1, working)
                                  : std::nullopt;
            if (next) {
                current.set(*next);
                aliases = working;
                ++conversions;
                converted = true;
            } else {
                current.hold(*chosen);
            }
        }
        result = restoreHoldNames(current.text());
    }
    return result;
}

}  // namespace qxs::sqltext::steps
