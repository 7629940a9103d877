#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <vector>

#include "pascal/errors.h"
#include "pascal/value.h"

namespace qxs::pascal {

namespace detail {
struct Unit;
struct State;
}  // namespace detail

// What one call may use: statements and loop rounds run (every call made inside counts too, and so does
// work on long texts: each 1024 code units that a routine writes or searches, or a concatenation writes,
// cost one step), nested calls, the length of one text, and the stack (never more than the calling thread has
// left, less a reserve). Going past a limit is a run-time error that the script cannot catch.
struct Limits {
    qint64 maxSteps = 10'000'000;
    int maxDepth = 256;
    int maxTextLength = 16 * 1024 * 1024;
    std::size_t maxStackBytes = 4 * 1024 * 1024;
};

// Steps that a series of calls may still use together.
struct StepBudget {
    qint64 remaining = 0;
};

// A compiled unit of user functions:
//   Unit Name;  [interface] [implementation] [uses ...;]  { var | const | function | procedure }  end.
// The language: functions and procedures with value, var and const parameters (String, Char, Integer and
// the other whole types, Double and the other real types, Boolean, TDateTime, Variant, TFormatSettings),
// local var and const sections, Result or the function's name for the result, Exit, begin/end, if, while,
// for to/downto, repeat, case, try/except (on E: Class do, E.Message), try/finally, raise X.Create(msg),
// Break, Continue; expressions with + - * / div mod and or xor not shl shr, comparisons, in with set
// constructors, s[i] (read and write), text literals with '' and #13 codes, $FF, comments // { } (* *).
// Values are variants with the platform's rules ('5' + 1 = 6, '5' + '1' = '51'); texts compare by code
// unit. The routines of the runtime: Copy, Pos, PosEx, Length, Delete, Insert, Trim..., QuotedStr,
// UpperCase, AnsiUpperCase..., LastDelimiter, StringReplace, StringOfChar, SetLength, Chr, Ord, StrToInt,
// StrToIntDef, StrToInt64, IntToStr, IntToHex, StrToFloat, FloatToStr, FormatFloat, Abs, Round, Trunc, Inc,
// Dec, StrToDate, StrToDateTime, StrToTime, DateToStr, TimeToStr, DateTimeToStr, FormatDateTime, Now, Date,
// Time, EncodeDate, EncodeTime, DecodeDate, DecodeTime, GetFormatSettings, GetLocaleFormatSettings; the
// format variables (ShortDateFormat, DateSeparator, DecimalSeparator, ...) as in older units. Scripts get no
// file, system, process or network routine.
// Names are resolved without regard to case (letters a-z); a function may call one declared later in the
// unit, and a name no declaration gives is an error when the statement that uses it runs. The unit-level
// variables and the format variables keep their values from one call to the next. A program is not safe
// for calls from two threads at once: give each thread its own copy (copies share the compiled code).
class Program {
public:
    // Throws CompileError.
    static Program compile(const QString &unitSource, const Limits &limits = {});

    // Calls a function or procedure of the unit by name; each argument is converted to the declared type
    // of its parameter. A procedure gives an empty value. Throws RuntimeError (an unknown name and a wrong
    // argument count included).
    Value call(const QString &name, const std::vector<Value> &args);
    // The same within a budget of steps shared by several calls: the call may use no more than what is left
    // (nor more than the program's own limit), and what it used, also when it fails, is taken off.
    Value call(const QString &name, const std::vector<Value> &args, StepBudget &budget);

    bool hasFunction(const QString &name) const;
    // The unit's functions and procedures as declared.
    QStringList functionNames() const;

    Program(const Program &other);
    Program &operator=(const Program &other);
    Program(Program &&) noexcept;
    Program &operator=(Program &&) noexcept;
    ~Program();

private:
    Value call(const QString &name, const std::vector<Value> &args, const Limits &limits, qint64 *stepsUsed);
    Program(std::shared_ptr<const detail::Unit> unit, std::unique_ptr<detail::State> state);

    std::shared_ptr<const detail::Unit> unit_;
    std::unique_ptr<detail::State> state_;
    Limits limits_;
};

}  // namespace qxs::pascal
