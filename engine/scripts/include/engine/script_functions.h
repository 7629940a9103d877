#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "pascal/program.h"

namespace qxs::engine {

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
    // next "]</FT>" split at "&&"; all other text is copied untouched.
    QString ExecutaComandoValor(const QString &linha);

    // Expanded layout lines (each ended by "\", line breaks ignored) with the calls of their fields
    // resolved, written again with their kept fields and "\", joined by CR LF.
    QString ExecutaComandoPascal(const QString &layout);

    bool hasUnit() const { return program_.has_value(); }

    // The unit text MontaComandoPascal compiles.
    static QString unitText(const QString &comandos);

private:
    std::vector<pascal::Value> arguments(const QString &text) const;
    QString callResult(const QString &name, const QString &argumentText);

    ScriptCaller caller_;
    pascal::Limits limits_;
    std::optional<pascal::Program> program_;
};

}  // namespace qxs::engine
