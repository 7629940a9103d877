#pragma once

#include <QString>

#include "exec.h"

namespace qxs::pascal::detail {

// A routine of the runtime offered to scripts. Arguments at the positions of varMask are variables:
// the routine may change them and the caller writes them back.
struct Builtin {
    const char *name;
    int minArgs;
    int maxArgs;
    unsigned varMask;
    Value (*fn)(Exec &ex, Value *args, int count);
};

// nullptr when no routine has that (upper-case) name.
const Builtin *findBuiltin(const QString &upperName);

// The predefined constants (True, False, MaxInt, rfReplaceAll, rfIgnoreCase).
bool builtinConstant(const QString &upperName, Value &value);

}  // namespace qxs::pascal::detail
