#pragma once

#include <QHash>
#include <memory>
#include <vector>

#include "exec.h"
#include "operators.h"

namespace qxs::pascal::detail {

struct Builtin;
struct Function;

struct Node {
    int line = 0;
    int column = 0;
};

struct Expr : Node {
    virtual ~Expr() = default;
    virtual Value eval(Exec &ex) const = 0;
    // Designators that can be assigned to (variables, fields, indexed texts).
    virtual bool writable() const { return false; }
    virtual void assign(Exec &ex, Value value) const;
    // The storage of a plain variable, so that a part of it can change in place; nullptr otherwise.
    virtual Value *ref(Exec &) const { return nullptr; }
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    Value value;
    Value eval(Exec &) const override { return value; }
};

// A local slot of the running function (parameter, local variable, constant, Result).
struct LocalExpr : Expr {
    int slot = 0;
    VarType type = VarType::Variant;
    bool readOnly = false;
    Value eval(Exec &ex) const override { return ex.locals[slot]; }
    bool writable() const override { return !readOnly; }
    void assign(Exec &ex, Value value) const override { ex.locals[slot] = coerce(std::move(value), type); }
    Value *ref(Exec &ex) const override { return readOnly ? nullptr : &ex.locals[slot]; }
};

struct GlobalExpr : Expr {
    int slot = 0;
    VarType type = VarType::Variant;
    bool readOnly = false;
    Value eval(Exec &ex) const override { return ex.state.globals[size_t(slot)]; }
    bool writable() const override { return !readOnly; }
    void assign(Exec &ex, Value value) const override {
        ex.state.globals[size_t(slot)] = coerce(std::move(value), type);
    }
    Value *ref(Exec &ex) const override { return readOnly ? nullptr : &ex.state.globals[size_t(slot)]; }
};

// One of the format variables (DateSeparator, ShortDateFormat, ...).
struct FormatVarExpr : Expr {
    int field = 0;
    Value eval(Exec &ex) const override;
    bool writable() const override { return true; }
    void assign(Exec &ex, Value value) const override;
};

struct FieldExpr : Expr {
    ExprPtr base;
    QString name;  // upper case
    Value eval(Exec &ex) const override;
    bool writable() const override { return base->writable(); }
    void assign(Exec &ex, Value value) const override;
};

struct IndexExpr : Expr {
    ExprPtr base;
    ExprPtr index;
    Value eval(Exec &ex) const override;
    bool writable() const override { return base->writable(); }
    void assign(Exec &ex, Value value) const override;
};

struct CallExpr : Expr {
    QString name;  // as written
    std::vector<ExprPtr> args;
    const Function *function = nullptr;  // bound after the whole unit is read
    const Builtin *builtin = nullptr;
    Value eval(Exec &ex) const override;
};

struct UnaryExpr : Expr {
    enum class Op { Minus, Plus, Not } op = Op::Minus;
    ExprPtr operand;
    Value eval(Exec &ex) const override;
};

// Operators of one precedence level applied left to right: ((first op1 operand1) op2 operand2) ... Kept flat,
// so that a long run of operators nests no deeper than one.
struct BinaryExpr : Expr {
    struct Link {
        BinOp op;
        ExprPtr operand;
    };
    ExprPtr first;
    std::vector<Link> rest;
    Value eval(Exec &ex) const override;
};

struct SetExpr : Expr {
    std::vector<std::pair<ExprPtr, ExprPtr>> elements;  // second is null for a single element
    Value eval(Exec &ex) const override;
};

enum class Flow { Normal, Break, Continue, Exit };

struct Stmt : Node {
    virtual ~Stmt() = default;
    Flow run(Exec &ex) const {
        ex.step();
        ex.line = line;
        return exec(ex);
    }
    virtual Flow exec(Exec &ex) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

Flow runList(Exec &ex, const StmtList &list);

struct EmptyStmt : Stmt {
    Flow exec(Exec &) const override { return Flow::Normal; }
};

struct CompoundStmt : Stmt {
    StmtList body;
    Flow exec(Exec &ex) const override { return runList(ex, body); }
};

struct AssignStmt : Stmt {
    ExprPtr target, value;
    Flow exec(Exec &ex) const override;
};

struct CallStmt : Stmt {
    ExprPtr call;
    Flow exec(Exec &ex) const override;
};

struct IfStmt : Stmt {
    ExprPtr condition;
    StmtPtr thenPart, elsePart;
    Flow exec(Exec &ex) const override;
};

struct WhileStmt : Stmt {
    ExprPtr condition;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct RepeatStmt : Stmt {
    StmtList body;
    ExprPtr condition;
    Flow exec(Exec &ex) const override;
};

struct ForStmt : Stmt {
    ExprPtr variable, from, to;
    bool down = false;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct CaseStmt : Stmt {
    struct Branch {
        std::vector<std::pair<ExprPtr, ExprPtr>> labels;  // second is null for a single value
        StmtPtr body;
    };
    ExprPtr selector;
    std::vector<Branch> branches;
    StmtList elsePart;
    bool hasElse = false;
    Flow exec(Exec &ex) const override;
};

struct TryExceptStmt : Stmt {
    struct Handler {
        QString className;  // upper case; "EXCEPTION" takes every error
        int slot = -1;      // local slot of the handler's variable, -1 without one
        StmtPtr body;
    };
    StmtList body;
    std::vector<Handler> handlers;  // empty: the statements of `handlerBody` handle every error
    StmtList handlerBody;           // also the else part after the handlers
    bool hasElse = false;
    Flow exec(Exec &ex) const override;
};

struct TryFinallyStmt : Stmt {
    StmtList body, finallyPart;
    Flow exec(Exec &ex) const override;
};

struct RaiseStmt : Stmt {
    QString className;  // as written, for `raise X.Create(msg)`
    ExprPtr message;    // the message, or for `raise E` the exception object; null to raise again
    bool objectGiven = false;
    Flow exec(Exec &ex) const override;
};

struct ExitStmt : Stmt {
    ExprPtr result;  // Exit(value); null for Exit
    int resultSlot = 0;
    VarType resultType = VarType::Variant;
    Flow exec(Exec &ex) const override;
};

struct JumpStmt : Stmt {
    Flow flow = Flow::Break;
    Flow exec(Exec &) const override { return flow; }
};

struct Param {
    QString name;
    VarType type = VarType::Variant;
    bool byRef = false;
};

struct Function {
    QString name;
    bool isFunction = true;
    bool defined = false;  // false while only a forward heading is known
    std::vector<Param> params;
    std::vector<VarType> slotTypes;  // [Result,] parameters, then locals, constants and handler variables
    std::vector<std::pair<int, ExprPtr>> constants;
    StmtPtr body;
    int line = 0;
    int column = 0;
    int firstParamSlot() const { return isFunction ? 1 : 0; }
};

struct Unit {
    QString name;
    std::vector<std::unique_ptr<Function>> functions;
    QHash<QString, const Function *> byName;  // upper-case name
    std::vector<VarType> globalTypes;
    std::vector<std::pair<int, ExprPtr>> globalInits;  // constants and initialized variables, in order
};

// Runs a function with its arguments converted to the parameter types; var parameters are written back
// into args.
Value invoke(Exec &ex, const Function &f, Value *args, int count);

}  // namespace qxs::pascal::detail
