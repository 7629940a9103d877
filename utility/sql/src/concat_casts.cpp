// The operands of "||" wrapped in casts to varchar(1000) before "||" becomes "+" for SQL Server. Operands
// that hold a cast or a character type, closed COALESCE groups and the pieces of a literal split at its
// blanks are left as they are.
#include <algorithm>
#include <vector>

#include "paren_depth.h"
#include "sqltext/converter_steps.h"
#include "text_rules.h"

namespace qxs::sqltext::steps {
namespace {

using namespace detail;

const QString kCastEnd = " as varchar(1000))";

bool holdsNoCastOrCase(const QString &upperText) {
    return pos("CAST", upperText) == 0 && pos("CASE", upperText) == 0;
}

// Parentheses that all close and a text that ends with the last of them: "F(A)", "(A.Y)", "F(A)+G(B)".
bool isClosedGroup(const QString &operand) {
    const int opened = countChar(operand, u'(');
    return opened > 0 && opened == countChar(operand, u')') && operand.endsWith(u')');
}

// Where the CASE expression that begins the text at i (after blanks) ends: the index past its END, whose
// CASE and END words pair up like parentheses; -1 when the text does not begin with CASE or it never ends.
qsizetype caseEndAt(QStringView s, qsizetype i) {
    while (i < s.size() && s[i] <= u' ') ++i;
    int open = 0;
    for (qsizetype w = i; w < s.size();) {
        if (!isNameChar(s[w])) {
            ++w;
            continue;
        }
        qsizetype end = w;
        while (end < s.size() && isNameChar(s[end])) ++end;
        const bool isCase = end - w == 4 && upperAt(s, w, QLatin1String("CASE"));
        if (w == i && !isCase) return -1;
        if (isCase && (w == 0 || s[w - 1] != u'.')) ++open;
        if (end - w == 3 && upperAt(s, w, QLatin1String("END")) && (w == 0 || s[w - 1] != u'.') &&
            --open == 0)
            return end;
        w = end;
    }
    return -1;
}

// Where the call that begins the text ends (a name, "(" right after it, and its arguments): the index past
// its closing parenthesis; -1 when the text does not begin with a call or the call never closes.
qsizetype callEndAt(const QString &s) {
    qsizetype open = 0;
    while (open < s.size() && (isNameChar(s[open]) || s[open] == u'.')) ++open;
    if (open == 0 || open >= s.size() || s[open] != u'(') return -1;
    const int end = balancedEnd(s);
    return end > 0 ? end : -1;
}

// One segment (the text L between two "||", trimmed, its blanks after "(" removed) with what the word rules
// ask of its rest l = L[a..] known beforehand, so that each word is handled in time of its own length.
class Segment {
public:
    explicit Segment(QString text);

    const QString &text() const { return l_; }
    qsizetype size() const { return l_.size(); }
    QChar at(qsizetype i) const { return l_[i]; }
    qsizetype nextBlank(qsizetype a) const { return nextBlank_[std::size_t(a)]; }
    qsizetype skipBlanks(qsizetype a) const {
        while (a < size() && l_[a] <= u' ') ++a;
        return a;
    }
    int opensFrom(qsizetype a) const { return opensFrom_[std::size_t(a)]; }
    int closesFrom(qsizetype a) const { return closesFrom_[std::size_t(a)]; }
    int quotesFrom(qsizetype a) const { return quotesFrom_[std::size_t(a)]; }
    int quotesIn(qsizetype a, qsizetype b) const { return quotesFrom(a) - quotesFrom(b); }
    bool commaFrom(qsizetype a) const { return lastComma_ >= a; }
    bool unionFrom(qsizetype a) const { return lastUnion_ >= a; }
    bool beginsWithUpper(qsizetype a, QLatin1String word) const { return upperAt(l_, a, word); }
    // Where the CASE expression that ends the segment begins; -1 when it does not end with one.
    qsizetype caseStart() const { return caseStart_; }
    // Step 1.2.1's scan of l from its last character: it meets a blank after which the parentheses balance,
    // and that blank is not l's first character.
    bool innerBalancedBlankFrom(qsizetype a) const { return innerBalancedBlank_ > a; }
    // balancedEnd of l as an index past its last character; -1 for none.
    qsizetype balancedEndFrom(qsizetype a) const {
        return depth_.balancedEndFrom(a, nextOpen_[std::size_t(a)]);
    }

    // A function call, or a parenthesised expression, with blanks inside: "SUBSTR(A.X, 1, 2)". It is one
    // operand, not words. Calls with a quote or a COALESCE group keep the word rules, which handle them.
    bool isCallWithBlanks(qsizetype a) const {
        const qsizetype open = nextOpen_[std::size_t(a)];
        if (open == size() || nextBlank(a) == size() || quotesFrom(a) > 0 || beginsWithUpper(a, kCoalesce))
            return false;
        if (nameRunEnd_[std::size_t(a)] < open) return false;  // only name characters and "." before it
        return l_.endsWith(u')') && balancedEndFrom(a) == size();
    }

    static constexpr QLatin1String kCoalesce{"COALESCE"};

private:
    QString l_;
    std::vector<qsizetype> nextBlank_, nextOpen_, nameRunEnd_;
    std::vector<int> opensFrom_, closesFrom_, quotesFrom_;
    qsizetype innerBalancedBlank_ = -1;
    qsizetype lastComma_ = -1;
    qsizetype lastUnion_ = -1;
    qsizetype caseStart_ = -1;
    ParenDepth depth_;
};

Segment::Segment(QString text) : l_(std::move(text)), depth_(l_) {
    const std::size_t n = std::size_t(l_.size());
    nextBlank_.assign(n + 1, qsizetype(n));
    nextOpen_.assign(n + 1, qsizetype(n));
    nameRunEnd_.assign(n + 1, qsizetype(n));
    opensFrom_.assign(n + 1, 0);
    closesFrom_.assign(n + 1, 0);
    quotesFrom_.assign(n + 1, 0);
    int opened = 0;
    int closed = 0;
    for (std::size_t i = n; i-- > 0;) {
        const QChar c = l_[qsizetype(i)];
        nextBlank_[i] = c == u' ' ? qsizetype(i) : nextBlank_[i + 1];
        nextOpen_[i] = c == u'(' ? qsizetype(i) : nextOpen_[i + 1];
        nameRunEnd_[i] = isNameChar(c) || c == u'.' ? nameRunEnd_[i + 1] : qsizetype(i);
        opensFrom_[i] = opensFrom_[i + 1] + (c == u'(');
        closesFrom_[i] = closesFrom_[i + 1] + (c == u')');
        quotesFrom_[i] = quotesFrom_[i + 1] + (c == u'\'');
        if (c == u'(') ++opened;
        if (c == u')') ++closed;
        if (c == u' ' && opened > 0 && opened == closed && innerBalancedBlank_ < 0)
            innerBalancedBlank_ = qsizetype(i);
        if (c == u',' && lastComma_ < 0) lastComma_ = qsizetype(i);
    }
    lastUnion_ = up(l_).lastIndexOf(u"UNION");
    // The CASE whose END ends the segment, found from the end, pairing END and CASE words.
    int ends = 0;
    for (qsizetype end = l_.size(); end > 0;) {
        if (!isNameChar(l_[end - 1])) {
            if (ends == 0) break;  // the segment does not end with a word
            --end;
            continue;
        }
        qsizetype w = end;
        while (w > 0 && isNameChar(l_[w - 1])) --w;
        const bool qualified = w > 0 && l_[w - 1] == u'.';
        if (end - w == 3 && upperAt(l_, w, QLatin1String("END")) && !qualified) ++ends;
        if (ends == 0) break;
        if (end - w == 4 && upperAt(l_, w, QLatin1String("CASE")) && !qualified && --ends == 0) {
            caseStart_ = w;
            break;
        }
        end = w;
    }
}

// 1.2: the words of the segment before its last operand go to out; returns the last operand.
QString wordsBeforeLastOperand(const Segment &l, QString &out) {
    qsizetype a = 0;  // l is the segment from a
    bool deferred = false;
    while (l.nextBlank(a) < l.size()) {
        if (l.caseStart() >= 0 && l.skipBlanks(a) == l.caseStart()) {
            // The CASE expression that ends the segment is its last operand, whole.
            out += QStringView(l.text()).mid(a, l.caseStart() - a);
            return l.text().mid(l.caseStart());
        }
        const qsizetype q = l.nextBlank(a);  // Q, the text from l's first blank, has the counts from there
        if (!deferred && l.opensFrom(q) < l.closesFrom(q) && l.text().endsWith(u')') && !l.commaFrom(a) &&
            !l.unionFrom(a) && l.closesFrom(q) >= 2) {
            deferred = true;
            if (!l.innerBalancedBlankFrom(a)) break;
            continue;
        }
        deferred = false;
        const qsizetype t = l.skipBlanks(a);  // the trimmed l is the segment from t
        if (l.isCallWithBlanks(t)) {
            out += QStringView(l.text()).mid(a, t - a);  // the blanks before it stay where they were
            return l.text().mid(t);
        }
        const bool coalesce = l.beginsWithUpper(t, Segment::kCoalesce);
        if (coalesce) {
            const qsizetype end = l.balancedEndFrom(a);
            if (end >= 0) {
                // The group is taken from l itself: taken from the trimmed l it was missed and written twice.
                out += QStringView(l.text()).mid(a, end - a);
                a = l.skipBlanks(end);
                continue;
            }
        }
        const qsizetype firstBlank =
            l.nextBlank(t) < l.size() ? l.nextBlank(t) - t + 1 : 0;  // in the trimmed l
        const bool quotesAllowWrap =
            coalesce ? l.quotesFrom(t) != 1 : l.quotesIn(a, std::min(a + firstBlank, l.size())) == 0;
        // Only the first word of a segment follows "||": the test on out comes first.
        const bool wrap = out.endsWith(u"||") && firstBlank > 0 &&
                          holdsNoCastOrCase(up(l.text().mid(t, firstBlank))) && quotesAllowWrap;
        const qsizetype b = l.nextBlank(a) - a + 1;  // the first blank of l, 1-based
        if (wrap && b > 1 && l.at(a + b - 2) == u')')
            out += " cast(" + l.text().mid(a, b - 2) + kCastEnd + ") ";
        else if (wrap)
            out += " cast(" + l.text().mid(a, b) + kCastEnd + " ";
        else
            out += QStringView(l.text()).mid(a, b);
        a += b;
    }
    return l.text().mid(a);
}

// 1.3: the last operand of a segment, followed by "||".
QString lastOperand(const QString &l) {
    const QString u = up(l);
    if (trim(l).isEmpty() || pos("CAST", u) > 0 || pos(" CHAR", " " + u) > 0 || pos(" VARCHAR", " " + u) > 0)
        return l + "||";
    // A CASE expression is cast as a whole; its last word was cast alone.
    if (caseEndAt(l, 0) == l.size()) return "cast(" + l + kCastEnd + "||";
    // The ")" that close an enclosing group, as in "(A.X || A.Y) || A.Z", stay after the cast.
    const int unmatched = countChar(l, u')') - countChar(l, u'(');
    if (unmatched > 0 && l.endsWith(QString(unmatched, u')')) && !trim(l.chopped(unmatched)).isEmpty()) {
        const QString cast = lastOperand(l.chopped(unmatched));
        return cast.chopped(2) + QString(unmatched, u')') + "||";
    }
    const int open = pos("(", l);
    if (open > 0) {
        // A whole call or group is cast as a whole; cutting it after its first "(" gave invalid SQL.
        if (isClosedGroup(l)) return "cast(" + l + kCastEnd + "||";
        return copy(l, 1, open) + "cast(" + from(l, open + 1) + kCastEnd + "||";
    }
    if (countChar(trim(l), u'\'') == 1) return l + "||";
    return "cast(" + l + kCastEnd + "||";
}

// 2: the first operand of the rest after the last "||".
void firstOperandOfRest(QString &s, QString &out) {
    if (beginsWith(up(trim(s)), "COALESCE") || beginsWith(s, "(")) {
        const QString group = balancedPrefix(s);
        out += "cast (" + group + kCastEnd + " ";
        s = trim(replaceFirst(trim(s), group, QString()));
        return;
    }
    // A CASE expression, or a call such as UPPER(A.Y), is cast as a whole (the cast went inside the call).
    const qsizetype caseEnd = caseEndAt(s, 0);
    const qsizetype call = callEndAt(s);
    if (caseEnd > 0 || call > 0) {
        const QString operand = s.left(caseEnd > 0 ? caseEnd : call);
        out += pos("CAST", up(operand)) > 0 ? operand : "cast(" + operand + kCastEnd;
        s = trim(s.mid(operand.size()));
        return;
    }
    const int comma = pos(",", s);
    const QString head = copy(s, 1, comma - 1);
    if (pos("CAST", up(head)) > 0) {
        out += head;
        s = trim(from(s, comma));
        return;
    }
    const int paren = pos(")", s);
    const int blank = pos(" ", s);
    // An operand followed by a comma ends there (the comma went into the cast).
    if (comma > 1 && (paren == 0 || comma < paren) && (blank == 0 || comma < blank) && !beginsWith(s, "'")) {
        out += "cast(" + copy(s, 1, comma - 1) + kCastEnd;
        s = from(s, comma);
        return;
    }
    if (paren > 0 && blank > 0 && paren < blank) {
        out += "cast(" + copy(s, 1, paren - 1) + kCastEnd;
        s = trim(from(s, paren));
        return;
    }
    if (beginsWith(s, "'")) {
        const int quote = pos("'", from(s, 2));
        out += "cast(" + copy(s, 1, quote + 1) + kCastEnd;
        s = trim(from(s, quote + 2));
        return;
    }
    if (blank == 0) {
        // The statement ends with this operand: all of it (up to a closing parenthesis) is cast, where the
        // rule for a word before a blank gave an empty cast.
        const int end = paren > 0 ? paren : int(s.size()) + 1;
        out += "cast(" + copy(s, 1, end - 1) + kCastEnd;
        s = from(s, end);
        return;
    }
    out += "cast(" + copy(s, 1, blank - 1) + kCastEnd;
    s = trim(from(s, blank));
}

// "(" and the blanks after it become "(": step 1.1 replaces "( " by "(" until none is left.
QString withoutBlanksAfterOpen(const QString &text) {
    QString l;
    l.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' || l.isEmpty() || l.back() != u'(') l += c;
    return l;
}

}  // namespace

QString concatenationCasts(const QString &statement) {
    PatternFinder bars(statement, u"||", Qt::CaseSensitive);
    qsizetype bar = bars.next(0);
    if (bar < 0) return statement;
    // The rest S is statement[start, end), trimmed at both ends once the first "||" is passed.
    qsizetype start = 0;
    qsizetype end = statement.size();
    QString out;
    for (; bar >= 0 && bar + 2 <= end; bar = bars.next(start)) {
        const Segment l(withoutBlanksAfterOpen(trim(statement.mid(start, bar - start))));
        start = bar + 2;
        while (end > start && statement[end - 1] <= u' ') --end;
        while (start < end && statement[start] <= u' ') ++start;
        out += lastOperand(wordsBeforeLastOperand(l, out));
    }
    QString s = statement.mid(start, end - start);
    firstOperandOfRest(s, out);
    return out + s;
}

}  // namespace qxs::sqltext::steps
