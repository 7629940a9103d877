#pragma once

#include <vector>

#include "pascal/program.h"
#include "rtl/format_settings.h"
#include "script_error.h"

namespace qxs::pascal::detail {

struct Unit;

// The declared type of a variable, parameter, constant or function result; assignments convert to it.
enum class VarType { Variant, String, Char, Integer, Double, Boolean, DateTime, FormatSettings };

// What a program keeps between calls: the unit-level variables and the format variables.
struct State {
    std::vector<Value> globals;
    rtl::FormatSettings formats;
};

// One call in progress.
struct Exec {
    Exec(const Unit &u, State &s, const Limits &l) : unit(u), state(s), limits(l) {}

    const Unit &unit;
    State &state;
    const Limits &limits;
    Value *locals = nullptr;  // slots of the running function
    qint64 steps = 0;
    int depth = 0;
    int line = 0;                           // unit line of the running statement
    const ScriptError *handling = nullptr;  // the error an except block is handling, for a bare `raise`
    const char *stackLimit = nullptr;       // calls stop before the stack grows below this address

    void step() {
        if (++steps > limits.maxSteps) stepLimitExceeded();
    }
    // Work on long texts costs steps too: one for every kTextUnitsPerStep code units that a routine writes or
    // searches or a concatenation writes, so that a loop over long texts ends within the budget like any
    // other loop.
    static constexpr qsizetype kTextUnitsPerStep = 1024;
    void textWork(qsizetype units) {
        steps += units / kTextUnitsPerStep;
        if (steps > limits.maxSteps) stepLimitExceeded();
    }
    [[noreturn]] void stepLimitExceeded() const {
        throw LimitExceeded(QStringLiteral("Limite de %1 passos de execução excedido").arg(limits.maxSteps));
    }
    void checkStack() const {
        if (static_cast<const char *>(__builtin_frame_address(0)) < stackLimit)
            throw LimitExceeded(QStringLiteral("Pilha de execução esgotada"));
    }
    void checkTextLength(qsizetype length) const {
        if (length > limits.maxTextLength)
            throw LimitExceeded(
                QStringLiteral("Texto maior que o limite de %1 caracteres").arg(limits.maxTextLength));
    }
};

// Converts a value for storage in a variable of the type.
Value coerce(Value value, VarType type);
// The value of a variable of the type before any assignment.
Value defaultValue(VarType type);
// An error of the runtime or of a script as scripts see it: class name and message.
ScriptError describeError(const std::exception &error);

// A one-character text as a character; raises a conversion error otherwise.
QChar toChar(const Value &value);

}  // namespace qxs::pascal::detail
