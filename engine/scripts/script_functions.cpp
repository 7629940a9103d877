/*
 * Compiles user functions into one Pascal unit and replaces the calls written in a text by their
 * results. MontaComandoPascal has to come first, since a call without a compiled unit gives the
 * blank mark. The line methods, and ExecutaComandoPascal after cutting a layout into fields, go
 * through resolve, which finds the calls from left to right and hands each well-formed one to
 * callResult. There program_, budget_ and throwCallErrors_, which the object's calls share, decide
 * between a result, the mark and an exception.
 */
#include "engine/script_functions.h"

#include <QStringList>

#include "common/layout_routines.h"
#include "common/layout_values.h"
#include "common/string_routines.h"
#include "rtl/text.h"

namespace qxs::engine {

namespace {

const QString kBlankResult = QStringLiteral("##ERRO_BRANCO##");
const QString kCallOpen = QStringLiteral("<FT>");
const QString kCallClose = QStringLiteral("]</FT>");
const QString kArgumentSeparator = QStringLiteral("&&");
const QString kEmptyValueMarker = QStringLiteral("$!@!$");
const QString kLineBreak = QStringLiteral("\r\n");

// The "\"-ended pieces of the script text with their own line breaks; the break right after a "\" goes.
QStringList scriptPieces(const QString &text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(QLatin1Char('\\')); end >= 0;
         end = text.indexOf(QLatin1Char('\\'), start)) {
        pieces << text.mid(start, end - start);
        start = end + 1;
        // unitText gives each piece one CR LF back, so a break kept here would double the lines
        // and shift the positions in compile errors.
        if (text.mid(start, 2) == kLineBreak)
            start += 2;
        else if (start < text.size() && text[start] == QLatin1Char('\n'))
            start += 1;
    }
    return pieces;
}

}  // namespace

ScriptFunctions::ScriptFunctions(ScriptCaller caller, const pascal::Limits &limits)
    : caller_(caller), limits_(limits) {}

QString ScriptFunctions::unitText(const QString &comandos) {
    QString unit = QStringLiteral("Unit QxCQorvPascal;") + kLineBreak + kLineBreak;
    for (const QString &piece : scriptPieces(comandos)) unit += piece + kLineBreak;
    return unit + kLineBreak + QStringLiteral("end.") + kLineBreak;
}

void ScriptFunctions::MontaComandoPascal(const QString &comandos) {
    program_.reset();
    program_ = pascal::Program::compile(unitText(comandos), limits_);
}

std::vector<pascal::Value> ScriptFunctions::arguments(const QString &text) const {
    std::vector<pascal::Value> args;
    // Splitting an empty text would give one empty argument; returning early lets "Nada[]" call a
    // function without parameters.
    if (text.isEmpty() || (caller_ == ScriptCaller::Collector && text == kEmptyValueMarker)) return args;
    for (const QString &piece : text.split(kArgumentSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive))
        args.emplace_back(caller_ == ScriptCaller::Collector && piece == kEmptyValueMarker
                              ? QString()
                              : common::RestauraValorLayout(piece));
    return args;
}

void ScriptFunctions::setStepBudget(qint64 steps) {
    budget_ = pascal::StepBudget{steps};
}

void ScriptFunctions::checkBudget() const {
    if (budget_ && budget_->remaining <= 0)
        throw ScriptBudgetExceeded(
            QStringLiteral("As funções do pedido excederam o limite de passos de execução").toStdString());
}

QString ScriptFunctions::callResult(const QString &name, const QString &argumentText) {
    if (!program_) return kBlankResult;
    // Stands outside the try, or the catch below would take the budget error for a failed call.
    checkBudget();
    try {
        const std::vector<pascal::Value> args = arguments(argumentText);
        QString result = rtl::trim(
            (budget_ ? program_->call(name, args, *budget_) : program_->call(name, args)).toString());
        return result.isEmpty() ? kBlankResult : result;
    } catch (const std::exception &) {
        // A call stopped by the common budget arrives here like any other failure. Checking again
        // first turns it into ScriptBudgetExceeded before it can be rethrown or become a blank
        // mark.
        checkBudget();
        if (throwCallErrors_) throw;
        // A failing call leaves its mark in the line; the steps after it treat the mark as blank.
        return kBlankResult;
    }
}

QString ScriptFunctions::ExecutaComandoValor(const QString &linha) {
    return resolve(linha, false);
}

QString ScriptFunctions::ExecutaComandoValorComErro(const QString &linha) {
    // callResult reads this flag deep inside resolve. It must be cleared on both ways out, or a
    // later ExecutaComandoValor would throw too.
    throwCallErrors_ = true;
    try {
        QString result = resolve(linha, false);
        throwCallErrors_ = false;
        return result;
    } catch (...) {
        throwCallErrors_ = false;
        throw;
    }
}

QString ScriptFunctions::resolve(const QString &linha, bool guardResults) {
    if (!linha.contains(kCallOpen, Qt::CaseInsensitive)) return linha;
    const QString upper = rtl::upperAscii(linha);  // same length, so its positions hold in the line
    QString result;
    qsizetype done = 0;
    for (;;) {
        qsizetype open = upper.indexOf(kCallOpen, done);
        if (open < 0) break;
        result += linha.mid(done, open - done);
        qsizetype nameStart = open + kCallOpen.size();
        qsizetype nextOpen = upper.indexOf(kCallOpen, nameStart);
        qsizetype bracket = linha.indexOf(QLatin1Char('['), nameStart);
        // In "x<FT>Upper[ab]</FT>y" open is 1, bracket 10 and close 13, so done becomes 19, the
        // "y". A "]" without "</FT>" behind it stays part of the arguments.
        qsizetype close = bracket < 0 ? -1 : upper.indexOf(kCallClose, bracket + 1);
        // A next opening before the close means that the close belongs to that later call.
        if (bracket < 0 || close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            // A call without its own "[" or "]</FT>" fails like any call, up to the next call.
            result += kBlankResult;
            done = nextOpen >= 0 ? nextOpen : linha.size();
            continue;
        }
        const QString value = callResult(linha.mid(nameStart, bracket - nameStart),
                                         linha.mid(bracket + 1, close - bracket - 1));
        // The search goes on in linha, not in result, so a "<FT>" that a function returns is not
        // run as a call.
        result += guardResults ? common::GuardaValorLayout(value) : value;
        done = close + kCallClose.size();
    }
    return result + linha.mid(done);
}

QString ScriptFunctions::ExecutaComandoPascal(const QString &layout) {
    const std::vector<int> kept = caller_ == ScriptCaller::Collector ? std::vector<int>{1, 2, 3, 4, 6, 7}
                                                                     : std::vector<int>{1, 2, 3, 4};
    auto resolved = [&](int field) {
        return field == 2 || field == 3 || (field == 6 && caller_ == ScriptCaller::Collector);
    };
    QStringList lines;
    for (const QString &line : common::SeparaLinhas(layout)) {
        const QStringList parts = line.split(QLatin1Char(';'));
        QStringList fields;
        for (int field : kept) {
            // value() gives an empty string for a field the line lacks, so a short line is still
            // written with all its kept fields.
            const QString value = parts.value(field - 1);
            fields << (resolved(field) ? resolve(value, true) : value);
        }
        lines << fields.join(QLatin1Char(';')) + QLatin1Char('\\');
    }
    return lines.join(kLineBreak);
}

}  // namespace qxs::engine
