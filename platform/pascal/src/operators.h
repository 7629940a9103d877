#pragma once

#include "pascal/value.h"

namespace qxs::pascal::detail {

struct Exec;

enum class BinOp {
    Add,
    Sub,
    Mul,
    Divide,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    NotEq,
    Less,
    Greater,
    LessEq,
    GreaterEq,
    In
};

// The platform's variant rules: '5' + 1 = 6, '5' + '1' = '51', texts compared by code unit.
Value binary(Exec &ex, BinOp op, const Value &a, const Value &b);
Value negate(const Value &v);
Value logicalNot(const Value &v);
// <0, 0, >0; raises a conversion error for values that do not compare.
int compare(const Value &a, const Value &b);
bool inSet(const Value &v, const SetData &set);

}  // namespace qxs::pascal::detail
