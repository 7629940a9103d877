/*
 * Gives scripts their runtime routines and predefined constants. The routines share one signature:
 * they read their arguments from an array of values, convert them with the variant rules, do the
 * work mostly through rtl functions, and return a value, or an empty one when they act as
 * procedures. findBuiltin looks a routine up by upper-case name in a static table, whose entry
 * also says how many arguments it takes and which of them are variables. A routine changes a
 * variable argument by overwriting its array entry, and the caller then stores that entry back.
 * Shared state comes in through Exec: the step and text limits, and the unit's format variables.
 */
#include "builtins.h"

#include <QHash>
#include <cmath>
#include <limits>

#include "format_record.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/datetime_format.h"
#include "rtl/float_format.h"
#include "rtl/rounding.h"
#include "rtl/text.h"

namespace qxs::pascal::detail {

namespace {

using Type = Value::Type;

// Clamps instead of cutting off high bits: a count of 4294967297 becomes the largest int, where a
// plain cast would turn it into 1.
int toInt(const Value &v) {
    qint64 i = v.toInteger();
    return int(std::clamp<qint64>(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString text(const Value &v) {
    return v.toString();
}

// The settings passed as the optional argument at index, else the unit's format variables.
const rtl::FormatSettings &settingsArg(Exec &ex, Value *args, int count, int index) {
    // The result refers either to the unit's own format variables or to the record inside args, so
    // it may be used only while those exist.
    if (count <= index) return ex.state.formats;
    const rtl::FormatSettings *settings = asFormatSettings(args[index]);
    if (!settings) raiseCastError(args[index].typeName(), QStringLiteral("TFormatSettings"));
    return *settings;
}

Value checkedText(Exec &ex, QString s) {
    // For results whose length is known only once they are built; where the length can be worked
    // out beforehand, the routines check it before they allocate.
    ex.checkTextLength(s.size());
    return Value(std::move(s));
}

// ---- texts ----

Value fnLength(Exec &, Value *a, int) {
    // Strings and arrays are measured in place. Other values are measured as text, so the integer
    // 123 has length 3.
    if (a[0].isString()) return Value(qint64(a[0].string().size()));
    if (a[0].type() == Type::Array) return Value(qint64(a[0].arrayRef().items.size()));
    return Value(qint64(text(a[0]).size()));
}
Value fnPos(Exec &ex, Value *a, int) {
    const QString s = text(a[1]);
    // The search is charged by the length of the searched text before it starts, so a script with
    // no steps left stops here and not after the work.
    ex.textWork(s.size());
    return Value(rtl::pos(text(a[0]), s));
}
Value fnPosEx(Exec &ex, Value *a, int n) {
    const QString s = text(a[1]);
    ex.textWork(s.size());
    return Value(rtl::posEx(text(a[0]), s, n > 2 ? toInt(a[2]) : 1));
}
Value fnCopy(Exec &, Value *a, int n) {
    // Without a count the largest int is passed, which asks for the rest of the text.
    return Value(rtl::copy(text(a[0]), toInt(a[1]), n > 2 ? toInt(a[2]) : std::numeric_limits<int>::max()));
}
Value fnDelete(Exec &, Value *a, int) {
    QString s = text(a[0]);
    rtl::deleteText(s, toInt(a[1]), toInt(a[2]));
    // The shortened text goes back into the argument array; it reaches the script's variable
    // because the table marks position 0 as a variable.
    a[0] = Value(std::move(s));
    return {};
}
Value fnInsert(Exec &ex, Value *a, int) {
    QString sub = text(a[0]);
    QString s = text(a[1]);
    // The sum is the longest text the insertion can give, so the limit is enforced before s grows.
    // The target is argument 1, not 0.
    ex.checkTextLength(s.size() + sub.size());
    rtl::insertText(sub, s, toInt(a[2]));
    a[1] = Value(std::move(s));
    return {};
}
Value fnTrim(Exec &, Value *a, int) {
    return Value(rtl::trim(text(a[0])));
}
Value fnTrimLeft(Exec &, Value *a, int) {
    return Value(rtl::trimLeft(text(a[0])));
}
Value fnTrimRight(Exec &, Value *a, int) {
    return Value(rtl::trimRight(text(a[0])));
}
Value fnQuotedStr(Exec &ex, Value *a, int) {
    return checkedText(ex, rtl::quotedStr(text(a[0])));
}
Value fnUpperCase(Exec &, Value *a, int) {
    return Value(rtl::upperAscii(text(a[0])));
}
Value fnLowerCase(Exec &, Value *a, int) {
    return Value(rtl::lowerAscii(text(a[0])));
}
// The Ansi forms follow the language's letters, so "ç" becomes "Ç".
Value fnAnsiUpperCase(Exec &, Value *a, int) {
    return Value(text(a[0]).toUpper());
}
Value fnAnsiLowerCase(Exec &, Value *a, int) {
    return Value(text(a[0]).toLower());
}
Value fnLastDelimiter(Exec &ex, Value *a, int) {
    const QString s = text(a[1]);
    ex.textWork(s.size());
    return Value(rtl::lastDelimiter(text(a[0]), s));
}

// Accepts the flags as a number or as a set. The elements of a set are flag values themselves, not
// bit positions, so they are or-ed together as they stand. Negative elements are skipped and the
// loop ends below 64, which keeps a huge range from running long.
int replaceFlags(const Value &v) {
    if (v.type() != Type::Set) return toInt(v);
    int flags = 0;
    for (const auto &[first, last] : v.setRef().ranges)
        for (qint64 f = std::max<qint64>(first.toInteger(), 0); f <= last.toInteger() && f < 64; ++f)
            flags |= int(f);
    return flags;
}

Value fnStringReplace(Exec &ex, Value *a, int) {
    QString s = text(a[0]), from = text(a[1]), to = text(a[2]);
    // Bounds the result before it is built: at most size / from.size() matches fit, and each adds
    // the difference in length. With 10 code units, a search text of 2 and a replacement of 5,
    // that is 10 + 5 * 3 = 25. The test for an empty search text also keeps the division from
    // having a zero divisor.
    if (!from.isEmpty() && to.size() > from.size())
        ex.checkTextLength(s.size() + (s.size() / from.size()) * (to.size() - from.size()));
    return Value(rtl::stringReplace(s, from, to, replaceFlags(a[3])));
}
Value fnStringOfChar(Exec &ex, Value *a, int) {
    QChar c = toChar(a[0]);
    int count = toInt(a[1]);
    ex.checkTextLength(count);
    return Value(rtl::stringOfChar(c, count));
}
Value fnSetLength(Exec &ex, Value *a, int) {
    QString s = text(a[0]);
    // A negative length counts as 0. When the text grows, the new part is filled with code 0
    // characters.
    int length = std::max(0, toInt(a[1]));
    ex.checkTextLength(length);
    s.resize(length, QChar(0));
    a[0] = Value(std::move(s));
    return {};
}
Value fnChr(Exec &, Value *a, int) {
    qint64 code = a[0].toInteger();
    // A character is one 16-bit code unit, so codes from 0 to 65535 are accepted and others raise
    // ERangeError.
    if (code < 0 || code > 0xFFFF)
        raiseScriptError(QStringLiteral("ERangeError"), QStringLiteral("Código de caractere inválido"));
    return Value(QString(QChar(char16_t(code))));
}
Value fnOrd(Exec &, Value *a, int) {
    // A text must hold exactly one code unit, or toChar raises; True gives 1 and False 0.
    if (a[0].isString()) return Value(qint64(toChar(a[0]).unicode()));
    if (a[0].type() == Type::Boolean) return Value(qint64(a[0].boolean() ? 1 : 0));
    return Value(a[0].toInteger());
}

// ---- numbers ----

Value fnStrToInt(Exec &, Value *a, int) {
    return Value(qint64(rtl::strToInt(text(a[0]))));
}
Value fnStrToInt64(Exec &, Value *a, int) {
    return Value(rtl::strToInt64(text(a[0])));
}
Value fnStrToIntDef(Exec &, Value *a, int) {
    int result = 0;
    // The default is converted only when the text is not a number, so an unusable default raises
    // no error as long as the text can be read.
    return rtl::tryStrToInt(text(a[0]), result) ? Value(qint64(result)) : Value(a[1].toInteger());
}
Value fnIntToStr(Exec &, Value *a, int) {
    return Value(rtl::intToStr(a[0].toInteger()));
}
Value fnIntToHex(Exec &, Value *a, int) {
    qint64 v = a[0].toInteger();
    // A negative Integer is written in 32 bits, as the platform does for Integer values.
    quint64 bits =
        v < 0 && v >= std::numeric_limits<qint32>::min() ? quint64(quint32(qint32(v))) : quint64(v);
    QString hex = rtl::upperAscii(QString::number(bits, 16));
    // The digit count is a minimum: 255 with 4 digits gives 00FF, while -1 with 4 digits keeps its
    // full FFFFFFFF. The clamp limits the padding to a width of 32.
    int digits = std::clamp(toInt(a[1]), 0, 32);
    if (hex.size() < digits) hex.prepend(QString(digits - hex.size(), QLatin1Char('0')));
    return Value(hex);
}
Value fnStrToFloat(Exec &ex, Value *a, int n) {
    return Value(rtl::strToFloat(text(a[0]), settingsArg(ex, a, n, 1)));
}
Value fnFloatToStr(Exec &ex, Value *a, int n) {
    return Value(rtl::floatToStr(a[0].toDouble(), settingsArg(ex, a, n, 1)));
}
Value fnFormatFloat(Exec &ex, Value *a, int n) {
    return checkedText(ex, rtl::formatFloat(text(a[0]), a[1].toDouble(), settingsArg(ex, a, n, 2)));
}
Value fnAbs(Exec &, Value *a, int) {
    if (a[0].type() == Type::Integer) {
        qint64 v = a[0].integer();
        // Negates in unsigned arithmetic, because negating the lowest 64-bit integer as a signed
        // value would overflow; that one value comes back unchanged.
        return Value(v < 0 ? qint64(0 - quint64(v)) : v);
    }
    return Value(std::fabs(a[0].toDouble()));
}
Value fnRound(Exec &, Value *a, int) {
    // Integers are returned as they are. A trip through double would lose digits above 2^53,
    // turning 9007199254740993 into 9007199254740992.
    if (a[0].type() == Type::Integer) return a[0];
    return Value(rtl::round(a[0].toDouble()));
}
Value fnTrunc(Exec &, Value *a, int) {
    if (a[0].type() == Type::Integer) return a[0];
    return Value(rtl::trunc(a[0].toDouble()));
}
// Serves Inc and Dec, with a step of 1 when no second argument is given. The sum is done unsigned
// so that overflow wraps instead of being undefined; a sign of -1 becomes the highest unsigned
// value, and multiplying by it subtracts: 5 with a step of 2 gives 3.
Value step(Value *a, int n, qint64 sign) {
    qint64 by = n > 1 ? a[1].toInteger() : 1;
    a[0] = Value(qint64(quint64(a[0].toInteger()) + quint64(sign) * quint64(by)));
    return {};
}
Value fnInc(Exec &, Value *a, int n) {
    return step(a, n, 1);
}
Value fnDec(Exec &, Value *a, int n) {
    return step(a, n, -1);
}

// ---- dates ----

Value fnStrToDate(Exec &ex, Value *a, int n) {
    return Value::dateTime(rtl::strToDate(text(a[0]), settingsArg(ex, a, n, 1)));
}
Value fnStrToDateTime(Exec &ex, Value *a, int n) {
    return Value::dateTime(rtl::strToDateTime(text(a[0]), settingsArg(ex, a, n, 1)));
}
Value fnStrToTime(Exec &ex, Value *a, int n) {
    return Value::dateTime(rtl::strToTime(text(a[0]), settingsArg(ex, a, n, 1)));
}
Value fnDateToStr(Exec &ex, Value *a, int n) {
    return Value(rtl::dateToStr(a[0].toDateTime(), settingsArg(ex, a, n, 1)));
}
Value fnTimeToStr(Exec &ex, Value *a, int n) {
    return Value(rtl::timeToStr(a[0].toDateTime(), settingsArg(ex, a, n, 1)));
}
Value fnDateTimeToStr(Exec &ex, Value *a, int n) {
    return Value(rtl::dateTimeToStr(a[0].toDateTime(), settingsArg(ex, a, n, 1)));
}
Value fnFormatDateTime(Exec &ex, Value *a, int n) {
    return checkedText(ex, rtl::formatDateTime(text(a[0]), a[1].toDateTime(), settingsArg(ex, a, n, 2)));
}
Value fnNow(Exec &, Value *, int) {
    return Value::dateTime(rtl::now());
}
Value fnDate(Exec &, Value *, int) {
    return Value::dateTime(rtl::date());
}
Value fnTime(Exec &, Value *, int) {
    return Value::dateTime(rtl::time());
}
Value fnEncodeDate(Exec &, Value *a, int) {
    return Value::dateTime(rtl::encodeDate(toInt(a[0]), toInt(a[1]), toInt(a[2])));
}
Value fnEncodeTime(Exec &, Value *a, int) {
    return Value::dateTime(rtl::encodeTime(toInt(a[0]), toInt(a[1]), toInt(a[2]), toInt(a[3])));
}
Value fnDecodeDate(Exec &, Value *a, int) {
    int y = 0, m = 0, d = 0;
    // Decodes into locals first, so a value that does not convert to a date raises before an
    // output argument has changed.
    rtl::decodeDate(a[0].toDateTime(), y, m, d);
    a[1] = Value(y);
    a[2] = Value(m);
    a[3] = Value(d);
    return {};
}
Value fnDecodeTime(Exec &, Value *a, int) {
    int h = 0, n = 0, s = 0, ms = 0;
    rtl::decodeTime(a[0].toDateTime(), h, n, s, ms);
    a[1] = Value(h);
    a[2] = Value(n);
    a[3] = Value(s);
    a[4] = Value(ms);
    return {};
}

// The runtime's configured settings; they also become the unit's format variables again.
Value fnGetFormatSettings(Exec &ex, Value *, int) {
    // Overwrites the unit's format variables, so earlier script assignments to them are lost, and
    // later calls without a settings argument use the configured values.
    ex.state.formats = rtl::formatSettings();
    return formatSettingsValue(ex.state.formats);
}
// The settings never come from the host's locale: every locale gives the runtime's configured settings.
Value fnGetLocaleFormatSettings(Exec &, Value *a, int) {
    // Argument 0 is not read, and unlike GetFormatSettings this leaves the unit's format variables
    // alone.
    a[1] = formatSettingsValue(rtl::formatSettings());
    return {};
}

// Builds the variable mask by argument position: DecodeDate marks positions 1, 2 and 3, which is 2
// + 4 + 8 = 14.
constexpr unsigned var(int index) {
    return 1u << index;
}

// The routines read their required arguments without looking at the count, so minArgs must cover
// every position read unconditionally. A routine that writes to an argument also needs its bit in
// the mask, or the change is dropped. Names must be in upper case to be found.
const Builtin kBuiltins[] = {
    {"LENGTH", 1, 1, 0, fnLength},
    {"POS", 2, 2, 0, fnPos},
    {"POSEX", 2, 3, 0, fnPosEx},
    {"COPY", 2, 3, 0, fnCopy},
    {"DELETE", 3, 3, var(0), fnDelete},
    {"INSERT", 3, 3, var(1), fnInsert},
    {"TRIM", 1, 1, 0, fnTrim},
    {"TRIMLEFT", 1, 1, 0, fnTrimLeft},
    {"TRIMRIGHT", 1, 1, 0, fnTrimRight},
    {"QUOTEDSTR", 1, 1, 0, fnQuotedStr},
    {"UPPERCASE", 1, 1, 0, fnUpperCase},
    {"LOWERCASE", 1, 1, 0, fnLowerCase},
    {"ANSIUPPERCASE", 1, 1, 0, fnAnsiUpperCase},
    {"ANSILOWERCASE", 1, 1, 0, fnAnsiLowerCase},
    {"LASTDELIMITER", 2, 2, 0, fnLastDelimiter},
    {"STRINGREPLACE", 4, 4, 0, fnStringReplace},
    {"STRINGOFCHAR", 2, 2, 0, fnStringOfChar},
    {"SETLENGTH", 2, 2, var(0), fnSetLength},
    {"CHR", 1, 1, 0, fnChr},
    {"ORD", 1, 1, 0, fnOrd},
    {"STRTOINT", 1, 1, 0, fnStrToInt},
    {"STRTOINT64", 1, 1, 0, fnStrToInt64},
    {"STRTOINTDEF", 2, 2, 0, fnStrToIntDef},
    {"INTTOSTR", 1, 1, 0, fnIntToStr},
    {"INTTOHEX", 2, 2, 0, fnIntToHex},
    {"STRTOFLOAT", 1, 2, 0, fnStrToFloat},
    {"FLOATTOSTR", 1, 2, 0, fnFloatToStr},
    {"FORMATFLOAT", 2, 3, 0, fnFormatFloat},
    {"ABS", 1, 1, 0, fnAbs},
    {"ROUND", 1, 1, 0, fnRound},
    {"TRUNC", 1, 1, 0, fnTrunc},
    {"INC", 1, 2, var(0), fnInc},
    {"DEC", 1, 2, var(0), fnDec},
    {"STRTODATE", 1, 2, 0, fnStrToDate},
    {"STRTODATETIME", 1, 2, 0, fnStrToDateTime},
    {"STRTOTIME", 1, 2, 0, fnStrToTime},
    {"DATETOSTR", 1, 2, 0, fnDateToStr},
    {"TIMETOSTR", 1, 2, 0, fnTimeToStr},
    {"DATETIMETOSTR", 1, 2, 0, fnDateTimeToStr},
    {"FORMATDATETIME", 2, 3, 0, fnFormatDateTime},
    {"NOW", 0, 0, 0, fnNow},
    {"DATE", 0, 0, 0, fnDate},
    {"TIME", 0, 0, 0, fnTime},
    {"ENCODEDATE", 3, 3, 0, fnEncodeDate},
    {"ENCODETIME", 4, 4, 0, fnEncodeTime},
    {"DECODEDATE", 4, 4, var(1) | var(2) | var(3), fnDecodeDate},
    {"DECODETIME", 5, 5, var(1) | var(2) | var(3) | var(4), fnDecodeTime},
    {"GETFORMATSETTINGS", 0, 0, 0, fnGetFormatSettings},
    {"GETLOCALEFORMATSETTINGS", 2, 2, var(1), fnGetLocaleFormatSettings},
};

}  // namespace

const Builtin *findBuiltin(const QString &upperName) {
    // Built on the first lookup. The pointers stay valid because kBuiltins is static, and value()
    // gives nullptr for a name that is not in the table.
    static const QHash<QString, const Builtin *> table = [] {
        QHash<QString, const Builtin *> t;
        for (const Builtin &b : kBuiltins) t.insert(QString::fromLatin1(b.name), &b);
        return t;
    }();
    return table.value(upperName);
}

bool builtinConstant(const QString &upperName, Value &value) {
    static const QHash<QString, Value> constants{
        {"TRUE", Value(true)},
        {"FALSE", Value(false)},
        {"MAXINT", Value(qint64(std::numeric_limits<int>::max()))},
        {"RFREPLACEALL", Value(qint64(rtl::ReplaceAll))},
        {"RFIGNORECASE", Value(qint64(rtl::IgnoreCase))},
    };
    auto found = constants.constFind(upperName);
    // value is left untouched when the name is not a constant.
    if (found == constants.cend()) return false;
    value = found.value();
    return true;
}

}  // namespace qxs::pascal::detail
