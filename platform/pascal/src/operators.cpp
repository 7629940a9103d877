/*
 * Evaluates the script's operators on Value operands under the variant conversion rules. The entry
 * point binary sends comparisons to compare, and/or/xor to logical, set membership to inSet and
 * the rest to arithmetic, which joins texts or first turns both operands into a Number. Whole
 * results wrap at 64 bits, while real results must be finite. Both toNumber and compare raise a
 * cast error for operands they cannot convert.
 */
#include "operators.h"

#include <cmath>
#include <limits>

#include "exec.h"
#include "rtl/convert.h"

namespace qxs::pascal::detail {

namespace {

using Type = Value::Type;

// A number as arithmetic sees it: whole or real, and whether it is a date-time.
struct Number {
    // Selects which of i and d holds the value; the other one carries no meaning.
    bool whole = true;
    qint64 i = 0;
    double d = 0;
    bool date = false;
    // Above 2^53 a double cannot hold every integer, so callers keep pairs of whole numbers in
    // qint64 instead of coming through here.
    double asDouble() const { return whole ? double(i) : d; }
};

Number toNumber(const Value &v) {
    Number n;
    switch (v.type()) {
        case Type::Empty:
            return n;
        case Type::Integer:
            n.i = v.integer();
            return n;
        case Type::Boolean:
            // True counts as -1, so True + 1 gives 0.
            n.i = v.boolean() ? -1 : 0;
            return n;
        case Type::Double:
            n.whole = false;
            n.d = v.real();
            return n;
        case Type::DateTime:
            n.whole = false;
            n.date = true;
            n.d = v.dateTimeValue();
            return n;
        case Type::String:
            // The integer reading comes first so that '5' + 1 stays whole. Text that is neither an
            // integer nor a real falls through to the cast error.
            if (rtl::tryStrToInt64(v.string(), n.i)) return n;
            n.whole = false;
            if (rtl::tryStrToFloat(v.string(), n.d)) return n;
            break;
        default:
            break;
    }
    raiseCastError(v.typeName(), QStringLiteral("Double"));
}

bool isTextual(const Value &v) {
    return v.isString() || v.isEmpty();
}

// Turns an infinite or NaN result into a script error, so it cannot spread through later
// arithmetic.
double checkedReal(double r) {
    if (!std::isfinite(r))
        raiseScriptError(QStringLiteral("EOverflow"),
                         QStringLiteral("Estouro em operação de ponto flutuante"));
    return r;
}

// Signed overflow is undefined in C++, but unsigned arithmetic wraps: the highest qint64 plus 1
// becomes the lowest.
qint64 wrapAdd(qint64 a, qint64 b) {
    return qint64(quint64(a) + quint64(b));
}
qint64 wrapSub(qint64 a, qint64 b) {
    return qint64(quint64(a) - quint64(b));
}
qint64 wrapMul(qint64 a, qint64 b) {
    return qint64(quint64(a) * quint64(b));
}

[[noreturn]] void divisionByZero() {
    raiseScriptError(QStringLiteral("EDivByZero"), QStringLiteral("Divisão por zero"));
}

Value arithmetic(Exec &ex, BinOp op, const Value &a, const Value &b) {
    // Empty beside a text acts as ''. Two Empty operands are left to the numeric path and give the
    // whole number 0.
    if (op == BinOp::Add && isTextual(a) && isTextual(b) && !(a.isEmpty() && b.isEmpty())) {
        const QString &left = a.isString() ? a.string() : QString();
        const QString &right = b.isString() ? b.string() : QString();
        ex.checkTextLength(left.size() + right.size());
        ex.textWork(left.size() + right.size());
        return Value(left + right);
    }
    Number x = toNumber(a), y = toNumber(b);
    switch (op) {
        case BinOp::IntDiv:
        case BinOp::Mod:
        case BinOp::Shl:
        case BinOp::Shr: {
            // These four operators need integers, so a real operand is converted by
            // Value::toInteger.
            qint64 l = x.whole ? x.i : a.toInteger(), r = y.whole ? y.i : b.toInteger();
            // Masking the count to 0..63 keeps the C++ shift defined: shifting by 65 shifts by 1.
            // Shr works on the unsigned value and fills with zeros, even for negatives.
            if (op == BinOp::Shl) return Value(qint64(quint64(l) << (r & 63)));
            if (op == BinOp::Shr) return Value(qint64(quint64(l) >> (r & 63)));
            if (r == 0) divisionByZero();
            // The lowest qint64 divided by -1 overflows in C++, so the quotient is a wrapping
            // negation and the remainder is 0.
            if (r == -1) return Value(op == BinOp::IntDiv ? wrapSub(0, l) : qint64(0));
            return Value(op == BinOp::IntDiv ? l / r : l % r);
        }
        case BinOp::Divide: {
            if (y.asDouble() == 0) {
                raiseScriptError(QStringLiteral("EZeroDivide"),
                                 QStringLiteral("Divisão de ponto flutuante por zero"));
            }
            return Value(checkedReal(x.asDouble() / y.asDouble()));
        }
        default:
            break;
    }
    if (x.whole && y.whole) {
        if (op == BinOp::Add) return Value(wrapAdd(x.i, y.i));
        if (op == BinOp::Sub) return Value(wrapSub(x.i, y.i));
        return Value(wrapMul(x.i, y.i));
    }
    double l = x.asDouble(), r = y.asDouble();
    if (op == BinOp::Mul) return Value(checkedReal(l * r));
    double result = checkedReal(op == BinOp::Add ? l + r : l - r);
    // Date plus number, or date minus number, stays a date. Two dates subtracted give a plain
    // number of days, and two dates added give a plain number.
    bool date = op == BinOp::Add ? x.date != y.date : x.date && !y.date;
    return date ? Value::dateTime(result) : Value(result);
}

Value logical(BinOp op, const Value &a, const Value &b) {
    // One Boolean operand is enough to make the operation logical; otherwise it works on bits, so
    // 6 and 3 gives 2.
    if (a.type() == Type::Boolean || b.type() == Type::Boolean) {
        bool l = a.toBoolean(), r = b.toBoolean();
        if (op == BinOp::And) return Value(l && r);
        if (op == BinOp::Or) return Value(l || r);
        return Value(l != r);
    }
    qint64 l = a.toInteger(), r = b.toInteger();
    if (op == BinOp::And) return Value(l & r);
    if (op == BinOp::Or) return Value(l | r);
    return Value(l ^ r);
}

bool comparable(const Value &v) {
    Type t = v.type();
    return t != Type::Record && t != Type::Array && t != Type::Set;
}

}  // namespace

int compare(const Value &a, const Value &b) {
    if (!comparable(a) || !comparable(b)) raiseCastError(a.typeName(), b.typeName());
    // Texts compare as texts even when they look numeric: '10' is less than '9', whereas 10 is
    // greater than '9'.
    if (isTextual(a) && isTextual(b)) {
        const QString &l = a.isString() ? a.string() : QString();
        const QString &r = b.isString() ? b.string() : QString();
        return QString::compare(l, r, Qt::CaseSensitive);
    }
    // Keeps False below True; as numbers, True would be -1 and the order would turn round.
    if (a.type() == Type::Boolean && b.type() == Type::Boolean) return int(a.boolean()) - int(b.boolean());
    Number x = toNumber(a), y = toNumber(b);
    if (x.whole && y.whole) return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    double l = x.asDouble(), r = y.asDouble();
    return l < r ? -1 : (l > r ? 1 : 0);
}

// Both ends of a range are included, and a range whose first end exceeds its last matches nothing.
bool inSet(const Value &v, const SetData &set) {
    for (const auto &[first, last] : set.ranges)
        if (compare(first, v) <= 0 && compare(v, last) <= 0) return true;
    return false;
}

Value binary(Exec &ex, BinOp op, const Value &a, const Value &b) {
    switch (op) {
        case BinOp::Eq:
            return Value(compare(a, b) == 0);
        case BinOp::NotEq:
            return Value(compare(a, b) != 0);
        case BinOp::Less:
            return Value(compare(a, b) < 0);
        case BinOp::Greater:
            return Value(compare(a, b) > 0);
        case BinOp::LessEq:
            return Value(compare(a, b) <= 0);
        case BinOp::GreaterEq:
            return Value(compare(a, b) >= 0);
        case BinOp::And:
        case BinOp::Or:
        case BinOp::Xor:
            return logical(op, a, b);
        case BinOp::In:
            if (b.type() != Type::Set) raiseCastError(b.typeName(), QStringLiteral("Set"));
            return Value(inSet(a, b.setRef()));
        default:
            return arithmetic(ex, op, a, b);
    }
}

Value negate(const Value &v) {
    Number n = toNumber(v);
    // Negating the lowest qint64 wraps back to itself.
    if (n.whole) return Value(wrapSub(0, n.i));
    return n.date ? Value::dateTime(-n.d) : Value(-n.d);
}

Value logicalNot(const Value &v) {
    // Integers are inverted bit by bit, so not 5 gives -6.
    if (v.type() == Type::Integer) return Value(~v.integer());
    return Value(!v.toBoolean());
}

}  // namespace qxs::pascal::detail
