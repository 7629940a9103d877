/*
 * Compiles Pascal source into a Program and runs its functions for the host. compile() parses the
 * unit, gives each global slot a default value and then runs the global initialisers, so call()
 * starts from a filled State. The call() overloads end in the private one, which builds a new Exec
 * over the program's unit and State and passes the function to invoke(). Both paths set a stack
 * limit and run script code through guarded(), so a fault in the script leaves as a RuntimeError,
 * which compile() turns into a CompileError.
 */
#include "pascal/program.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "ast.h"
#include "parser.h"
#include "rtl/text.h"

namespace qxs::pascal {

using namespace detail;

namespace {

// Runs f and turns whatever a script raises into a RuntimeError.
template <typename F>
auto guarded(Exec &ex, F &&f) -> decltype(f()) {
    // The order of the handlers matters: LimitExceeded and std::bad_alloc both derive from
    // std::exception, so the last handler would take them if it came first. ex must outlive f,
    // because its line is read after f has unwound.
    try {
        return f();
    } catch (const LimitExceeded &e) {
        throw RuntimeError(QStringLiteral("ELimiteExecucao"), e.message(), ex.line);
    } catch (const std::bad_alloc &) {
        throw RuntimeError(QStringLiteral("EOutOfMemory"), QStringLiteral("Memória insuficiente"), ex.line);
    } catch (const std::exception &e) {
        ScriptError info = describeError(e);
        throw RuntimeError(info.className(), info.message(), ex.line);
    }
}

// Stack kept free below the lowest point a call may reach (at most half of what is left): what one
// function can use between two calls (nested statements and expressions) and what the runtime needs.
constexpr std::size_t kStackReserve = 1024 * 1024;

// The lowest address of the calling thread's stack, nullptr when unknown. Read once per thread: for the
// main thread the C library reads it from the process's memory map.
const char *stackLow() {
    // A failed lookup is kept too: the thread then stays at nullptr and stackLimit() works from
    // maxBytes alone.
    thread_local const char *low = [] {
        const char *result = nullptr;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                result = static_cast<const char *>(address);
            // pthread_getattr_np may allocate inside attr, so it is released even when
            // pthread_attr_getstack fails.
            pthread_attr_destroy(&attr);
        }
        return result;
    }();
    return low;
}

// The lowest stack address a call starting here may reach.
const char *stackLimit(std::size_t maxBytes) {
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    std::size_t budget = maxBytes;
    // The stack grows down, so the room left is here - low. With 8 MiB left and maxBytes of 16 MiB
    // the budget is 8 - min(1, 4) = 7 MiB; with 1 MiB left the reserve shrinks to half and the
    // budget is 512 KiB.
    if (const char *low = stackLow(); low && here > low) {
        auto available = std::size_t(here - low);
        budget = std::min(budget, available - std::min(kStackReserve, available / 2));
    }
    return here - budget;
}

}  // namespace

Program::Program(std::shared_ptr<const Unit> unit, std::unique_ptr<State> state)
    : unit_(std::move(unit)), state_(std::move(state)) {}

Program::Program(const Program &other) : unit_(other.unit_), state_(std::make_unique<State>(*other.state_)) {}

Program &Program::operator=(const Program &other) {
    if (this != &other) {
        unit_ = other.unit_;
        state_ = std::make_unique<State>(*other.state_);
    }
    return *this;
}

Program::Program(Program &&) noexcept = default;
Program &Program::operator=(Program &&) noexcept = default;
Program::~Program() = default;

Program Program::compile(const QString &unitSource, const Limits &limits) {
    std::shared_ptr<Unit> unit = parseUnit(unitSource);
    auto state = std::make_unique<State>();
    state->formats = rtl::formatSettings();
    // Slots are pushed in the order of globalTypes, so a slot number indexes both vectors. All
    // must exist before the first initialiser runs, since the loop below assigns by index.
    for (VarType type : unit->globalTypes) state->globals.push_back(defaultValue(type));
    Program program(unit, std::move(state));
    program.limits_ = limits;
    Exec ex(*unit, *program.state_, program.limits_);
    ex.stackLimit = stackLimit(limits.maxStackBytes);
    for (const auto &[slot, init] : unit->globalInits) {
        try {
            guarded(ex, [&] {
                program.state_->globals[size_t(slot)] =
                    coerce(init->eval(ex), unit->globalTypes[size_t(slot)]);
            });
        } catch (const RuntimeError &e) {
            // Keeps the message but drops the class name, and reports the position of the
            // initialiser instead of ex.line.
            throw CompileError(init->line, init->column, e.message());
        }
    }
    return program;
}

Value Program::call(const QString &name, const std::vector<Value> &args) {
    return call(name, args, limits_, nullptr);
}

Value Program::call(const QString &name, const std::vector<Value> &args, StepBudget &budget) {
    Limits limits = limits_;
    // The tighter limit wins: with maxSteps 1000 and 300 remaining the call gets 300. An overdrawn
    // budget counts as 0, not as a negative limit.
    limits.maxSteps = std::min(limits.maxSteps, std::max<qint64>(0, budget.remaining));
    qint64 used = 0;
    try {
        Value result = call(name, args, limits, &used);
        budget.remaining -= used;
        return result;
    } catch (...) {
        // A failed call is charged as well. If the function name was not found, used is still 0
        // and the budget stays as it was.
        budget.remaining -= used;
        throw;
    }
}

Value Program::call(const QString &name, const std::vector<Value> &args, const Limits &limits,
                    qint64 *stepsUsed) {
    // Keys of byName are in ASCII upper case, so names match whatever their ASCII case. The check
    // runs before there is an Exec, so this error carries no line.
    const Function *f = unit_->byName.value(rtl::upperAscii(name));
    if (!f)
        throw RuntimeError(QStringLiteral("Exception"),
                           QStringLiteral("Função não declarada: '%1'").arg(name));
    Exec ex(*unit_, *state_, limits);
    ex.stackLimit = stackLimit(limits.maxStackBytes);
    // invoke() takes a writable pointer, so it works on a copy and the caller's vector keeps its
    // elements.
    std::vector<Value> argv(args);
    // Writes the step count on return and on a throw alike. It is declared after ex, so it is
    // destroyed first and reads ex.steps while ex still exists.
    struct Count {
        Exec &ex;
        qint64 *out;
        ~Count() {
            if (out) *out = ex.steps;
        }
    } count{ex, stepsUsed};
    return guarded(ex, [&] { return invoke(ex, *f, argv.data(), int(argv.size())); });
}

bool Program::hasFunction(const QString &name) const {
    return unit_->byName.contains(rtl::upperAscii(name));
}

QStringList Program::functionNames() const {
    QStringList names;
    for (const auto &f : unit_->functions)
        if (f->defined) names << f->name;
    return names;
}

}  // namespace qxs::pascal
