// The operands of "||" wrapped in casts to varchar(1000) before "||" becomes "+" for SQL Server. Operands
// that hold a cast or a character type, closed COALESCE groups and the pieces of a literal split at its
// blanks are left as they are.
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

// A function call, or a parenthesised expression, with blanks inside: "SUBSTR(A.X, 1, 2)". It is one operand,
// not words. Calls with a quote or a COALESCE group keep the word rules, which already handle them.
bool isCallWithBlanks(const QString &t) {
    const int open = pos("(", t);
    if (open == 0 || pos(" ", t) == 0 || pos("'", t) > 0 || beginsWith(up(t), "COALESCE")) return false;
    for (int i = 0; i < open - 1; ++i)
        if (!isNameChar(t[i]) && t[i] != u'.') return false;
    return t.endsWith(u')') && balancedEnd(t) == t.size();
}

// The scan of step 1.2.1: from the last character towards the first, a blank met while the counts of "(" and
// ")" are equal and positive, not at the first character.
bool hasInnerBalancedBlank(const QString &l) {
    int opened = 0;
    int closed = 0;
    for (qsizetype i = l.size() - 1; i >= 0; --i) {
        if (l[i] == u'(') ++opened;
        if (l[i] == u')') ++closed;
        if (l[i] == u' ' && opened > 0 && opened == closed) return i > 0;
    }
    return false;
}

// 1.2: the words of the segment l before its last operand go to out; returns the last operand.
QString wordsBeforeLastOperand(QString l, QString &out) {
    bool deferred = false;
    while (pos(" ", l) > 0) {
        const QString q = trim(from(l, pos(" ", l)));
        if (!deferred && countChar(q, u'(') < countChar(q, u')') && l.endsWith(u')') && pos(",", l) == 0 &&
            pos("UNION", up(l)) == 0 && countChar(q, u')') >= 2) {
            deferred = true;
            if (!hasInnerBalancedBlank(l)) break;
            continue;
        }
        deferred = false;
        const QString tl = trim(l);
        if (isCallWithBlanks(tl)) {
            out += copy(l, 1, pos(tl, l) - 1);  // the blanks before it stay where they were
            return tl;
        }
        const bool coalesce = beginsWith(up(tl), "COALESCE");
        if (coalesce && balancedEnd(l) > 0) {
            const QString group = balancedPrefix(l);
            out += group;
            // The group is taken from l itself: taken from the trimmed l it was missed and written twice.
            l = trim(replaceFirst(l, group, QString()));
            continue;
        }
        const int firstBlank = pos(" ", tl);
        const bool quotesAllowWrap =
            coalesce ? countChar(tl, u'\'') != 1 : pos("'", trim(copy(l, 1, firstBlank))) == 0;
        const bool wrap = firstBlank > 0 && holdsNoCastOrCase(up(copy(tl, 1, firstBlank))) &&
                          out.endsWith("||") && quotesAllowWrap;
        const int b = pos(" ", l);
        if (wrap && b > 1 && l[b - 2] == u')')
            out += " cast(" + copy(l, 1, b - 2) + kCastEnd + ") ";
        else if (wrap)
            out += " cast(" + copy(l, 1, b) + kCastEnd + " ";
        else
            out += copy(l, 1, b);
        l = from(l, b + 1);
    }
    return l;
}

// 1.3: the last operand of a segment, followed by "||".
QString lastOperand(const QString &l) {
    const QString u = up(l);
    if (trim(l).isEmpty() || pos("CAST", u) > 0 || pos(" CHAR", " " + u) > 0 || pos(" VARCHAR", " " + u) > 0)
        return l + "||";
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
    const int comma = pos(",", s);
    const QString head = copy(s, 1, comma - 1);
    if (pos("CAST", up(head)) > 0) {
        out += head;
        s = trim(from(s, comma));
        return;
    }
    const int paren = pos(")", s);
    const int blank = pos(" ", s);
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

}  // namespace

QString concatenationCasts(const QString &statement) {
    if (pos("||", statement) == 0) return statement;
    QString out;
    QString s = statement;
    for (int bar = pos("||", s); bar > 0; bar = pos("||", s)) {
        QString l = trim(copy(s, 1, bar - 1));
        while (pos("( ", l) > 0) l = replaceAll(l, "( ", "(");
        s = trim(from(s, bar + 2));
        const QString last = wordsBeforeLastOperand(l, out);
        out += lastOperand(last);
    }
    firstOperandOfRest(s, out);
    return out + s;
}

}  // namespace qxs::sqltext::steps
