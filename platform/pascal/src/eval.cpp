/*
 * Runs the syntax tree of a unit. Expressions give a value through eval and store one through
 * assign, while statements return a Flow that tells the enclosing list, loop or function whether
 * to go on, break, continue or exit. Calls pass from CallExpr::eval to a runtime routine or to
 * invoke, which builds a frame of slots and points ex.locals at it while the body runs. Script
 * errors travel as C++ exceptions, which the try statements turn into class name and message for
 * the handlers. Going past a limit also throws, but script handlers and finally parts do not run
 * for it.
 */
#include <new>

#include "ast.h"
#include "builtins.h"
#include "format_record.h"
#include "rtl/errors.h"
#include "rtl/text.h"

namespace qxs::pascal::detail {

namespace {

// The object of `on E: Exception do`: its Message and ClassName.
class ExceptionRecord : public RecordValue {
public:
    ExceptionRecord(const QString &className, const QString &message)
        : className_(className), message_(message) {}
    QString typeName() const override { return className_; }
    bool field(const QString &upperName, Value &result) const override {
        if (upperName == QLatin1String("MESSAGE")) {
            result = Value(message_);
            return true;
        }
        if (upperName == QLatin1String("CLASSNAME")) {
            result = Value(className_);
            return true;
        }
        return false;
    }
    void setField(const QString &upperName, const Value &value) override {
        // Message is the only field a script can change; ClassName and unknown names raise.
        if (upperName != QLatin1String("MESSAGE"))
            raiseScriptError(QStringLiteral("Exception"),
                             QStringLiteral("Campo somente leitura: %1").arg(upperName));
        message_ = value.toString();
    }
    // Gives copy on write its separate object: after a script copies E to another variable,
    // changing Message in one leaves the other as it was.
    std::shared_ptr<RecordValue> clone() const override {
        return std::make_shared<ExceptionRecord>(className_, message_);
    }

private:
    QString className_;
    QString message_;
};

[[noreturn]] void rangeError() {
    raiseScriptError(QStringLiteral("ERangeError"), QStringLiteral("Índice fora dos limites"));
}

// Restores the caller's frame when a function returns or raises (the line of a raise stays for the
// error report).
struct FrameGuard {
    // locals_ takes the caller's frame before the body of the constructor replaces it. The depth
    // counted here is what invoke compares with maxDepth.
    FrameGuard(Exec &ex, Value *locals) : ex_(ex), locals_(ex.locals) {
        ex.locals = locals;
        ++ex.depth;
    }
    ~FrameGuard() {
        ex_.locals = locals_;
        --ex_.depth;
    }
    Exec &ex_;
    Value *locals_;
};

// Arguments of one call: small calls keep them on the stack.
class ArgBuffer {
public:
    explicit ArgBuffer(size_t count) {
        if (count > kInline) heap_.resize(count);
    }
    // An empty heap_ means the arguments fit inline: 6 use the array, 7 use the vector. The buffer
    // is not resized after construction, so the pointer stays valid for the whole call.
    Value *data() { return heap_.empty() ? inline_ : heap_.data(); }

private:
    static constexpr size_t kInline = 6;
    Value inline_[kInline];
    std::vector<Value> heap_;
};

}  // namespace

// Brings errors of the runtime library to the form that handlers compare by class name. A script
// error is copied as it is, which keeps its own class; an exception of a kind not listed becomes a
// plain Exception with its text.
ScriptError describeError(const std::exception &error) {
    if (auto *script = dynamic_cast<const ScriptError *>(&error)) return *script;
    QString message = rtl::errorText(error);
    if (dynamic_cast<const rtl::EConvertError *>(&error))
        return ScriptError(QStringLiteral("EConvertError"), message);
    if (dynamic_cast<const rtl::EDivByZero *>(&error))
        return ScriptError(QStringLiteral("EDivByZero"), message);
    if (dynamic_cast<const rtl::EInvalidCast *>(&error))
        return ScriptError(QStringLiteral("EInvalidCast"), message);
    return ScriptError(QStringLiteral("Exception"), message);
}

// Accepts only a text of exactly one code unit. 'ab' and the empty text raise EConvertError, and a
// number such as 65 raises a cast error instead of being taken as a code.
QChar toChar(const Value &value) {
    if (value.isString() && value.string().size() == 1) return value.string()[0];
    if (value.isString())
        raiseScriptError(QStringLiteral("EConvertError"),
                         QStringLiteral("'%1' não é um caractere válido").arg(value.string()));
    raiseCastError(value.typeName(), QStringLiteral("Char"));
}

// Keeps typed slots true to their declared type on assignment, on parameter passing and for
// constants. A value already of the right type passes unchanged; otherwise it is converted, so 5
// stored in a String becomes '5', or an error is raised before the slot changes.
Value coerce(Value value, VarType type) {
    switch (type) {
        case VarType::Variant:
            return value;
        case VarType::String:
            return value.isString() ? value : Value(value.toString());
        case VarType::Char:
            return Value(QString(toChar(value)));
        case VarType::Integer:
            return value.type() == Value::Type::Integer ? value : Value(value.toInteger());
        case VarType::Double:
            return value.type() == Value::Type::Double ? value : Value(value.toDouble());
        case VarType::Boolean:
            return value.type() == Value::Type::Boolean ? value : Value(value.toBoolean());
        case VarType::DateTime:
            return value.type() == Value::Type::DateTime ? value : Value::dateTime(value.toDateTime());
        case VarType::FormatSettings:
            if (!asFormatSettings(value)) raiseCastError(value.typeName(), QStringLiteral("TFormatSettings"));
            return value;
    }
    return value;
}

Value defaultValue(VarType type) {
    switch (type) {
        case VarType::Variant:
            return {};
        case VarType::String:
            return Value(QString());
        case VarType::Char:
            // A Char must hold one code unit even before its first assignment, because toChar
            // rejects an empty text.
            return Value(QString(QChar(0)));
        case VarType::Integer:
            return Value(qint64(0));
        case VarType::Double:
            return Value(0.0);
        case VarType::Boolean:
            return Value(false);
        case VarType::DateTime:
            return Value::dateTime(0);
        case VarType::FormatSettings:
            return formatSettingsValue(rtl::formatSettings());
    }
    return {};
}

// ---- expressions ----

void Expr::assign(Exec &, Value) const {
    // Reached by expressions that do not override assign, such as literals, calls and operators.
    raiseScriptError(QStringLiteral("Exception"), QStringLiteral("Não é possível atribuir a esta expressão"));
}

Value FormatVarExpr::eval(Exec &ex) const {
    return readFormatField(ex.state.formats, FormatField(field));
}

void FormatVarExpr::assign(Exec &ex, Value value) const {
    // Changes the settings that runtime routines use when they get no settings argument, so the
    // effect reaches later calls.
    writeFormatField(ex.state.formats, FormatField(field), value);
}

Value FieldExpr::eval(Exec &ex) const {
    Value record = base->eval(ex);
    if (record.type() != Value::Type::Record) raiseCastError(record.typeName(), QStringLiteral("Record"));
    Value result;
    if (!record.recordRef().field(name, result))
        raiseScriptError(QStringLiteral("Exception"), QStringLiteral("Campo desconhecido: %1").arg(name));
    return result;
}

void FieldExpr::assign(Exec &ex, Value value) const {
    auto apply = [&](Value &record) {
        if (record.type() != Value::Type::Record) raiseCastError(record.typeName(), QStringLiteral("Record"));
        record.mutableRecord().setField(name, value);
    };
    // A plain variable is changed in place. For other bases the value is read, changed and
    // assigned back, one level at a time: F.Names[2] := 'x' changes a copy of the array, then
    // stores that array in field Names of F.
    if (Value *storage = base->ref(ex)) return apply(*storage);
    Value record = base->eval(ex);
    apply(record);
    base->assign(ex, std::move(record));
}

Value IndexExpr::eval(Exec &ex) const {
    Value container = base->eval(ex);
    qint64 i = index->eval(ex).toInteger();
    if (container.isString()) {
        const QString &s = container.string();
        // Texts count from 1, so 'abc'[2] reads offset 1, 'b'. Index 0 and an index past the end
        // raise ERangeError.
        if (i < 1 || i > s.size()) rangeError();
        return Value(QString(s[qsizetype(i - 1)]));
    }
    if (container.type() == Value::Type::Array) {
        const ArrayData &a = container.arrayRef();
        // The lowest index is taken off first: with low 1, index 3 reads item 2.
        qint64 k = i - a.low;
        if (k < 0 || k >= qint64(a.items.size())) rangeError();
        return a.items[size_t(k)];
    }
    raiseCastError(container.typeName(), QStringLiteral("String"));
}

void IndexExpr::assign(Exec &ex, Value value) const {
    // Evaluated once and before the storage is fetched, so a call inside the index has finished by
    // the time the element changes.
    qint64 i = index->eval(ex).toInteger();
    auto apply = [&](Value &container) {
        if (container.isString()) {
            QString &s = container.mutableString();
            if (i < 1 || i > s.size()) rangeError();
            // Exactly one code unit replaces another, so the length of the text stays the same.
            s[qsizetype(i - 1)] = toChar(value);
            return;
        }
        if (container.type() == Value::Type::Array) {
            ArrayData &a = container.mutableArray();
            qint64 k = i - a.low;
            if (k < 0 || k >= qint64(a.items.size())) rangeError();
            // Items are stored as text whatever the type of the value, so 5 becomes '5'.
            a.items[size_t(k)] = Value(value.toString());
            return;
        }
        raiseCastError(container.typeName(), QStringLiteral("String"));
    };
    if (Value *storage = base->ref(ex)) return apply(*storage);
    Value container = base->eval(ex);
    apply(container);
    base->assign(ex, std::move(container));
}

Value CallExpr::eval(Exec &ex) const {
    if (!function && !builtin)
        raiseScriptError(QStringLiteral("Exception"),
                         QStringLiteral("Identificador não declarado: '%1'").arg(name));
    int count = int(args.size());
    ArgBuffer buffer(args.size());
    Value *argv = buffer.data();
    // Variable arguments are passed by value as well; their final values are copied back after the
    // call.
    for (int i = 0; i < count; ++i) argv[i] = args[size_t(i)]->eval(ex);
    if (function) {
        Value result = invoke(ex, *function, argv, count);
        // invoke has left the final values of var parameters in argv. Assigning them converts each
        // to the type of the caller's own variable. If invoke raises, this loop is not reached and
        // nothing is written back. Indexing params is valid because invoke refuses a count that
        // differs from the declared one.
        for (int i = 0; i < count; ++i)
            if (function->params[size_t(i)].byRef) args[size_t(i)]->assign(ex, std::move(argv[i]));
        return result;
    }
    Value result = builtin->fn(ex, argv, count);
    // Adds up the text the routine produced, both its result and its changed variables. Each
    // length must be taken before the value is moved into its target.
    qsizetype written = result.isString() ? result.string().size() : 0;
    for (int i = 0; i < count && i < 32; ++i) {
        // The shift binds before the and, so this tests bit i. The loop stops at 32 because
        // shifting a 32-bit mask that far is undefined.
        if (!(builtin->varMask >> i & 1u)) continue;
        if (argv[i].isString()) written += argv[i].string().size();
        args[size_t(i)]->assign(ex, std::move(argv[i]));
    }
    ex.textWork(written);
    return result;
}

Value UnaryExpr::eval(Exec &ex) const {
    Value v = operand->eval(ex);
    switch (op) {
        case Op::Minus:
            return negate(v);
        case Op::Not:
            return logicalNot(v);
        case Op::Plus:
            // A unary plus keeps numbers as they are but turns other values into a double, so +'5'
            // gives the number 5.
            return v.isNumeric() ? v : Value(v.toDouble());
    }
    return v;
}

Value BinaryExpr::eval(Exec &ex) const {
    Value l = first->eval(ex);
    for (const Link &link : rest) {
        // Boolean `and` and `or` stop as soon as the result is known.
        if ((link.op == BinOp::And || link.op == BinOp::Or) && l.type() == Value::Type::Boolean) {
            // The operand is evaluated only while it can still matter: after True for `and`, after
            // False for `or`. Otherwise l already is the result so far. The loop goes on either
            // way, since a later link may hold another operator.
            if (l.boolean() != (link.op == BinOp::Or)) l = Value(link.operand->eval(ex).toBoolean());
            continue;
        }
        // Folds from the left: 10 - 3 - 2 makes l 7 and then 5.
        l = binary(ex, link.op, l, link.operand->eval(ex));
    }
    return l;
}

Value SetExpr::eval(Exec &ex) const {
    auto data = std::make_shared<SetData>();
    for (const auto &[first, last] : elements) {
        Value a = first->eval(ex);
        // A single element becomes a range with equal ends, so [1, 3..5] is stored as (1, 1) and
        // (3, 5).
        Value b = last ? last->eval(ex) : a;
        data->ranges.emplace_back(std::move(a), std::move(b));
    }
    return Value::set(std::move(data));
}

// ---- statements ----

Flow runList(Exec &ex, const StmtList &list) {
    for (const StmtPtr &s : list) {
        Flow f = s->run(ex);
        // The first Break, Continue or Exit skips the rest of the list and is handed upwards until
        // a loop or the function takes it.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Flow AssignStmt::exec(Exec &ex) const {
    target->assign(ex, value->eval(ex));
    return Flow::Normal;
}

Flow CallStmt::exec(Exec &ex) const {
    call->eval(ex);
    return Flow::Normal;
}

Flow IfStmt::exec(Exec &ex) const {
    if (condition->eval(ex).toBoolean()) return thenPart->run(ex);
    return elsePart ? elsePart->run(ex) : Flow::Normal;
}

Flow WhileStmt::exec(Exec &ex) const {
    while (condition->eval(ex).toBoolean()) {
        // Running the body costs at least one step even when it is an empty statement, so an
        // endless loop runs into the step limit. Continue needs no case of its own, as it leads
        // back to the condition.
        Flow f = body->run(ex);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Exec &ex) const {
    do {
        // The body is a list and may be empty, so the round itself is counted; without this,
        // `repeat until False` would use no steps for its rounds.
        ex.step();
        Flow f = runList(ex, body);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    } while (!condition->eval(ex).toBoolean());
    return Flow::Normal;
}

namespace {

// Turns a loop bound into a number and reports whether it was a character: 'a' gives 97 with
// isChar set, so that ForStmt can turn the counter back into text.
qint64 ordinal(const Value &v, bool &isChar) {
    isChar = v.isString();
    if (isChar) return toChar(v).unicode();
    return v.toInteger();
}

}  // namespace

Flow ForStmt::exec(Exec &ex) const {
    bool fromChar = false, toCharBound = false;
    qint64 first = ordinal(from->eval(ex), fromChar);
    qint64 last = ordinal(to->eval(ex), toCharBound);
    // Both bounds are evaluated once, before the loop. For an empty range the variable is not
    // assigned at all.
    if (down ? first < last : first > last) return Flow::Normal;
    // The loop has no condition here: it ends after the round for last, before the counter moves
    // on, so a bound at the highest integer does not overflow. The counter is separate from the
    // script's variable, so assignments in the body do not change the number of rounds.
    for (qint64 i = first;; down ? --i : ++i) {
        // With a character start and a numeric end the counter could leave the 16-bit range; the
        // loop ends there.
        if (fromChar && (i < 0 || i > 0xFFFF)) break;
        variable->assign(ex, fromChar ? Value(QString(QChar(char16_t(i)))) : Value(i));
        Flow f = body->run(ex);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
        if (i == last) break;
    }
    return Flow::Normal;
}

Flow CaseStmt::exec(Exec &ex) const {
    Value v = selector->eval(ex);
    for (const Branch &branch : branches) {
        for (const auto &[first, last] : branch.labels) {
            // For the label 3..5 and the value 4, both 3 <= 4 and 4 <= 5 hold. Labels are
            // evaluated in order and only until the first match, so with overlapping labels the
            // earlier branch runs.
            bool match = last ? compare(first->eval(ex), v) <= 0 && compare(v, last->eval(ex)) <= 0
                              : compare(first->eval(ex), v) == 0;
            if (match) return branch.body->run(ex);
        }
    }
    return hasElse ? runList(ex, elsePart) : Flow::Normal;
}

Flow TryExceptStmt::exec(Exec &ex) const {
    try {
        return runList(ex, body);
    } catch (const LimitExceeded &) {
        // Catch clauses are tried in order, so this one and the next must stand before the general
        // clause, or a script could swallow an exceeded limit or a lack of memory.
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &error) {
        ScriptError info = describeError(error);
        const ScriptError *outer = ex.handling;
        // Puts back the outer error on every way out of the handler, including a raise inside it.
        // It is declared after info and so destroyed first, which means ex.handling does not
        // outlive the object it points to.
        struct Restore {
            Exec &ex;
            const ScriptError *outer;
            ~Restore() { ex.handling = outer; }
        } restore{ex, outer};
        ex.handling = &info;
        if (handlers.empty()) return runList(ex, handlerBody);
        QString className = rtl::upperAscii(info.className());
        for (const Handler &h : handlers) {
            // Handlers are tried in order and match by the exact class name, ignoring case; apart
            // from Exception, a handler does not catch descendants of its class.
            if (h.className != QLatin1String("EXCEPTION") && h.className != className) continue;
            if (h.slot >= 0)
                ex.locals[h.slot] =
                    Value::record(std::make_shared<ExceptionRecord>(info.className(), info.message()));
            return h.body->run(ex);
        }
        if (hasElse) return runList(ex, handlerBody);
        // No handler fits: the original exception goes on with its own type and contents, not the
        // description made from it.
        throw;
    }
}

Flow TryFinallyStmt::exec(Exec &ex) const {
    Flow f = Flow::Normal;
    try {
        f = runList(ex, body);
    } catch (const LimitExceeded &) {
        // The finally part is skipped here, since its statements would have to run beyond a limit
        // already used up.
        throw;
    } catch (...) {
        // The pending error continues afterwards, even if these statements end with an Exit. An
        // error raised in them replaces it.
        runList(ex, finallyPart);
        throw;
    }
    Flow g = runList(ex, finallyPart);
    // A jump made in the finally part wins over the one from the body. Otherwise an Exit in the
    // body takes effect only now, after the finally part has run.
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::exec(Exec &ex) const {
    if (!message) {
        if (!ex.handling)
            raiseScriptError(QStringLiteral("Exception"),
                             QStringLiteral("'raise' fora de um tratador de exceção"));
        // Throws a copy, because the error that ex.handling points to belongs to the handler being
        // left and is destroyed on the way out.
        throw ScriptError(*ex.handling);
    }
    Value v = message->eval(ex);
    if (!objectGiven) throw ScriptError(className, v.toString());
    if (v.type() == Value::Type::Record) {
        Value cls, text;
        // `raise E` takes the class and message from the object, so the class survives and a
        // Message changed by the handler is used.
        if (v.recordRef().field(QStringLiteral("CLASSNAME"), cls) &&
            v.recordRef().field(QStringLiteral("MESSAGE"), text))
            throw ScriptError(cls.toString(), text.toString());
    }
    throw ScriptError(QStringLiteral("Exception"), v.toString());
}

Flow ExitStmt::exec(Exec &ex) const {
    // Exit(value) only fills the Result slot; a plain Exit leaves what Result already holds.
    if (result) ex.locals[resultSlot] = coerce(result->eval(ex), resultType);
    return Flow::Exit;
}

Value invoke(Exec &ex, const Function &f, Value *args, int count) {
    if (count != int(f.params.size()))
        raiseScriptError(QStringLiteral("Exception"),
                         QStringLiteral("Número de parâmetros incorreto na chamada de '%1'").arg(f.name));
    if (ex.depth >= ex.limits.maxDepth)
        throw LimitExceeded(
            QStringLiteral("Limite de %1 chamadas aninhadas excedido").arg(ex.limits.maxDepth));
    ex.checkStack();
    ex.step();
    // Sized once, so the pointer given to FrameGuard stays valid while the body runs.
    std::vector<Value> frame(f.slotTypes.size());
    int first = f.firstParamSlot();
    for (size_t i = 0; i < frame.size(); ++i) {
        // Maps a slot to its argument. In a function with two parameters slot 0 is Result, slots 1
        // and 2 take arguments 0 and 1, and the rest start with the default of their type; a
        // procedure has no Result, so its arguments start at slot 0.
        int k = int(i) - first;
        frame[i] =
            k >= 0 && k < count ? coerce(std::move(args[k]), f.slotTypes[i]) : defaultValue(f.slotTypes[i]);
    }
    int callerLine = ex.line;
    {
        FrameGuard guard(ex, frame.data());
        // Evaluated at each call with the new frame in place and in order, so a constant can use
        // the slots filled before it.
        for (const auto &[slot, value] : f.constants)
            frame[size_t(slot)] = coerce(value->eval(ex), f.slotTypes[size_t(slot)]);
        // The returned Flow is dropped: an Exit has done its work once the body stops.
        f.body->run(ex);
    }
    ex.line = callerLine;
    // Hands the final values of var parameters back through args for the caller to store. This
    // comes after the body, so a call that raises does not get here.
    for (int k = 0; k < count; ++k)
        if (f.params[size_t(k)].byRef) args[k] = std::move(frame[size_t(first + k)]);
    return f.isFunction ? std::move(frame[0]) : Value();
}

}  // namespace qxs::pascal::detail
