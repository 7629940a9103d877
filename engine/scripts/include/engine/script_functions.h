#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pascal/program.h"

namespace qxs::engine {

// The user functions of one run used up their common budget of steps.
class ScriptBudgetExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which interpreter of the service layout language uses the script functions. The message engine keeps
// four fields of a layout line and resolves the calls of the value and the attributes; the collector keeps
// six (the columns field left out) and resolves the value-if-null too, and its call arguments carry the
// "$!@!$" marker of filled values ("$!@!$" alone is an empty value).
enum class ScriptCaller { MessageEngine, Collector };

// The user functions of a service layout or of the function library, compiled as the unit
// "QxCQorvPascal", and the resolution of their "<FT>name[a&&b]</FT>" calls. A script cannot hold "\", not
// even inside a text literal, since it ends a piece: write #92 for it. Calls change the unit's variables, so
// each thread uses its own object.
class ScriptFunctions {
public:
    explicit ScriptFunctions(ScriptCaller caller = ScriptCaller::MessageEngine,
                             const pascal::Limits &limits = {});

    // Compiles the unit made of the script pieces (each ended by "\"; the line break right after a "\" is
    // dropped, the line breaks inside a piece are kept, text after the last "\" is ignored). Throws
    // pascal::CompileError; the previous unit is dropped first, so after a failure every call fails.
    void MontaComandoPascal(const QString &comandos);

    // The line with every call replaced by its result, trimmed; a blank result or any error gives
    // "##ERRO_BRANCO##". A call is "<FT>" in any case, the name up to the first "[", the arguments up to the
    // next "]</FT>" split at "&&"; all other text is copied untouched. Each argument is handed over with
    // the stand-ins of filled values put back (common/layout_values.h), so a value is always one argument.
    QString ExecutaComandoValor(const QString &linha);
    // The same for the function test of the configuration program, which must tell why a call failed: the
    // error of a failing call (pascal::RuntimeError and the like) is thrown instead of giving
    // "##ERRO_BRANCO##". What ExecutaComandoValor gives the interpreters is unchanged.
    QString ExecutaComandoValorComErro(const QString &linha);

    // Expanded layout lines (each ended by "\", line breaks ignored) with the calls of their fields
    // resolved, written again with their kept fields and "\", joined by CR LF. A result is a filled value:
    // its syntax characters are held as stand-ins, so it adds no field and no call.
    QString ExecutaComandoPascal(const QString &layout);

    // The steps that all further calls through this object may use together, beyond each call's own
    // limit. Once they are used up, the call that used them up and every later one throw
    // ScriptBudgetExceeded instead of giving a blank result. Without it only each call's limit holds.
    void setStepBudget(qint64 steps);

    bool hasUnit() const { return program_.has_value(); }

    // The unit text MontaComandoPascal compiles.
    static QString unitText(const QString &comandos);

private:
    std::vector<pascal::Value> arguments(const QString &text) const;
    QString callResult(const QString &name, const QString &argumentText);
    QString resolve(const QString &linha, bool guardResults);
    bool throwCallErrors_ = false;
    void checkBudget() const;

    ScriptCaller caller_;
    pascal::Limits limits_;
    std::optional<pascal::Program> program_;
    std::optional<pascal::StepBudget> budget_;
};

}  // namespace qxs::engine
