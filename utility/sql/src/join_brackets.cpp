// Join-condition brackets: each condition after " ON " is put in parentheses. One pass over the statement:
// the rest still to be read is kept as positions into the statement (with the " (" put before it and the
// ")" put after it as small texts) instead of copies, and where each condition ends is known beforehand.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "sqltext/converter_steps.h"
#include "text_rules.h"

namespace qxs::sqltext::steps {
namespace {

using namespace detail;

bool isTerminatorWord(const QString &s, qsizetype start, qsizetype end) {
    static const QLatin1String words[] = {
        QLatin1String("LEFT"),   QLatin1String("RIGHT"), QLatin1String("INNER"), QLatin1String("FULL"),
        QLatin1String("WHERE"),  QLatin1String("GROUP"), QLatin1String("ORDER"), QLatin1String("UNION"),
        QLatin1String("HAVING"), QLatin1String("JOIN"),  QLatin1String("CROSS")};
    for (const QLatin1String w : words)
        if (end - start == w.size() && upperAt(s, start, w)) return true;
    return false;
}

// LEFT or RIGHT directly followed by "(" is a call of the text function of that name, which belongs to the
// condition with its arguments; as a join keyword it is followed by a blank.
bool isFunctionCall(const QString &s, qsizetype start, qsizetype end) {
    const bool leftOrRight = (end - start == 4 && upperAt(s, start, QLatin1String("LEFT"))) ||
                             (end - start == 5 && upperAt(s, start, QLatin1String("RIGHT")));
    return leftOrRight && end < s.size() && s[end] == u'(';
}

// Where the conditions of a statement end, found once. A condition that starts at position i (its first
// character, after the blanks that follow ON) ends at the first of: a whole word LEFT, RIGHT, INNER, FULL,
// WHERE, GROUP, ORDER, UNION, HAVING, JOIN or CROSS (not a column after ".", nor a call of LEFT or RIGHT), a
// comma, or a ")" that closes an enclosing group, outside the condition's own parentheses; that is, the
// first such character at the parenthesis depth of i.
class ConditionEnds {
public:
    explicit ConditionEnds(const QString &s) : depth_(s.size() + 1), end_(s.size(), -1) {
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) depth_[i + 1] = depth_[i] + (s[i] == u'(') - (s[i] == u')');
        std::vector<bool> ends(n, false);
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c == u')' || c == u',') {
                ends[i] = true;
            } else if (isNameChar(c) && (i == 0 || (!isNameChar(s[i - 1]) && s[i - 1] != u'.'))) {
                qsizetype end = i;
                while (end < n && isNameChar(s[end])) ++end;
                ends[i] = isTerminatorWord(s, i, end) && !isFunctionCall(s, i, end);
                i = end - 1;
            }
        }
        // From the last position to the first, the nearest end at each depth.
        const int lowest = *std::min_element(depth_.begin(), depth_.end());
        const int highest = *std::max_element(depth_.begin(), depth_.end());
        std::vector<int> nearest(std::size_t(highest - lowest) + 1, -1);
        for (qsizetype i = n - 1; i >= 0; --i) {
            int &slot = nearest[std::size_t(depth_[i] - lowest)];
            if (ends[i]) slot = int(i);
            end_[i] = slot;
        }
    }
    // The end of the condition that starts at i (0-based), -1 when none follows in the statement.
    int endOf(qsizetype i) const { return end_[i]; }
    // The depth reached after the characters from..to-1.
    int depthAcross(qsizetype from, qsizetype to) const { return depth_[to] - depth_[from]; }

private:
    std::vector<int> depth_;  // depth before each position
    std::vector<int> end_;
};

// The start of every " ON " in the statement, in any letter case, overlapping ones included.
std::vector<qsizetype> onPositions(const QString &s) {
    std::vector<qsizetype> found;
    PatternFinder finder(s, u" ON ", Qt::CaseInsensitive);
    for (qsizetype p = finder.next(0); p >= 0; p = finder.next(p + 1)) found.push_back(p);
    return found;
}

// Colektra's build brackets a condition only when one of these words follows it somewhere in the statement.
class KeywordsAhead {
public:
    KeywordsAhead(const QString &s, qsizetype trimmedEnd) {
        for (const char16_t *word : {u"LEFT ", u"RIGHT ", u"INNER ", u"FULL ", u"WHERE "}) {
            const QStringView w(word);
            PatternFinder finder(s, w, Qt::CaseInsensitive);
            for (qsizetype p = finder.next(0); p >= 0; p = finder.next(p + 1)) {
                last_ = std::max(last_, p);
                if (p + w.size() <= trimmedEnd) lastBeforeTrimmedEnd_ = std::max(lastBeforeTrimmedEnd_, p);
            }
        }
        size_ = s.size();
    }
    // Whether one stands wholly in the text from..end-1, end being the statement's size or its trimmed end.
    bool in(qsizetype from, qsizetype end) const {
        return (end == size_ ? last_ : lastBeforeTrimmedEnd_) >= from;
    }

private:
    qsizetype last_ = -1;
    qsizetype lastBeforeTrimmedEnd_ = -1;
    qsizetype size_ = 0;
};

qsizetype trimmedEndOf(const QString &s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] <= u' ') --e;
    return e;
}

QStringView trimmedRight(QStringView v) {
    while (!v.isEmpty() && v.back() <= u' ') v.chop(1);
    return v;
}

// Whether every " ON " is followed, after blanks, by "(": then no condition gets brackets (except in
// Colektra's build, which may add a blank), and the step only drops blanks.
bool everyConditionInParentheses(const QString &s, const std::vector<qsizetype> &ons) {
    return std::all_of(ons.begin(), ons.end(), [&](qsizetype p) { return conditionInParentheses(s, p); });
}

// What the step writes: a text of its own, or the statement's own characters written over from the start,
// where every write lands at or before what is still to be read.
class Output {
public:
    explicit Output(qsizetype capacity) { own_.reserve(capacity); }
    explicit Output(QChar *statement) : over_(statement) {}

    Output &operator+=(QStringView v) {
        if (!over_) {
            own_ += v;
        } else if (!v.isEmpty()) {
            std::memmove(over_ + written_, v.data(), std::size_t(v.size()) * sizeof(QChar));
            written_ += v.size();
        }
        return *this;
    }
    Output &operator+=(QChar c) { return *this += QStringView(&c, 1); }

    // The result: the text of its own, or the statement cut to what was written over it.
    QString take(QString &statement) {
        if (!over_) return std::move(own_);
        statement.truncate(written_);
        return std::move(statement);
    }

private:
    QString own_;
    QChar *over_ = nullptr;
    qsizetype written_ = 0;
};

QString bracketConditions(QString statement, ConverterBuild build, bool reuse) {
    const bool colektra = build == ConverterBuild::Colektra;
    const std::vector<qsizetype> ons = onPositions(statement);
    if (ons.empty()) return statement;
    const bool inPlace = reuse && !colektra && everyConditionInParentheses(statement, ons);
    Output out = inPlace ? Output(statement.data()) : Output(statement.size() + statement.size() / 8);
    const QString &s = statement;
    std::optional<ConditionEnds> ends;  // made when a condition is first bracketed
    const qsizetype trimmedEnd = trimmedEndOf(s);
    std::optional<KeywordsAhead> keywords;  // Colektra's build only
    if (colektra) keywords.emplace(s, trimmedEnd);

    // The rest R is: " (" when opened, then s[o, e), then tail (the ")" and blanks added after conditions
    // that ran to the end; it holds nothing else). tailParens: the position of each ")" in tail.
    qsizetype o = 0;
    qsizetype e = s.size();
    bool opened = false;
    QString tail;
    std::vector<qsizetype> tailParens;
    std::size_t nextOn = 0;
    bool blankAfterOn = false;

    const auto trimRest = [&] {  // R becomes trim(R); R never holds the " (" here
        if (!tail.isEmpty()) {
            while (tail.back() <= u' ') tail.chop(1);
        } else {
            e = std::max(std::min(e, trimmedEnd), o);
        }
        while (o < e && s[o] <= u' ') ++o;
    };
    const auto firstOfRest = [&]() -> QChar {  // the first character of R (without the " (")
        if (o < e) return s[o];
        return tail.isEmpty() ? QChar() : tail[0];
    };

    while (true) {
        while (nextOn < ons.size() && ons[nextOn] < o) ++nextOn;
        if (nextOn == ons.size() || ons[nextOn] + 4 > e) break;
        const qsizetype p = ons[nextOn];
        if (blankAfterOn) out += u' ';
        blankAfterOn = false;
        // O gets the trimmed text of R through ON.
        qsizetype first = o;
        if (opened) {
            out += u'(';
        } else {
            while (s[first] <= u' ') ++first;
        }
        out += QStringView(s).mid(first, p + 3 - first);
        o = p + 3;
        opened = false;
        if (!colektra) trimRest();
        if (colektra) {
            qsizetype t = o;
            while (t < e && s[t] <= u' ') ++t;
            const QChar c = t < e ? s[t] : (tail.isEmpty() ? QChar() : tail[0]);
            if (c == u'(') continue;
            if (!keywords->in(o, e)) {
                blankAfterOn = true;
                continue;
            }
            trimRest();
        } else if (firstOfRest() == u'(') {
            continue;
        }
        opened = true;
        // Where this condition ends: in the statement, or at a ")" of the tail.
        if (!ends) ends.emplace(s);
        const int end = o < e ? ends->endOf(o) : -1;
        if (end >= 0 && end < e) {
            out += u" (";
            out += trimmedRight(QStringView(s).mid(o, end - o));
            out += u") ";
            o = end;
            opened = false;
            trimRest();
            continue;
        }
        const std::size_t depth = o < e ? std::size_t(ends->depthAcross(o, e)) : 0;
        if (depth < tailParens.size()) {
            const qsizetype t = tailParens[depth];
            out += u" (";
            out += trimmedRight(s.mid(o, e - o) + tail.left(t));
            out += u") ";
            tail = tail.mid(t);
            tailParens.clear();
            for (qsizetype i = 0; i < tail.size(); ++i)
                if (tail[i] == u')') tailParens.push_back(i);
            o = e;
            opened = false;
            trimRest();
            continue;
        }
        tailParens.push_back(tail.size());
        tail += u") ";
    }
    if (opened) out += u" (";
    out += QStringView(s).mid(o, e - o);
    out += tail;
    return out.take(statement);
}

}  // namespace

QString joinConditionBrackets(const QString &statement, ConverterBuild build) {
    return bracketConditions(statement, build, false);
}

QString joinConditionBrackets(QString &&statement, ConverterBuild build) {
    return bracketConditions(std::move(statement), build, true);
}

}  // namespace qxs::sqltext::steps
