/*
 * Builds script values and converts them between the script's types. Records, arrays and sets sit
 * behind shared pointers, so copying a Value shares them; mutableRecord() and mutableArray() make
 * a private copy before a write if another owner exists. The to...() conversions choose a rule by
 * type(), and a type with no rule ends in raiseCastError(), which names the source type through
 * typeName().
 */
#include "pascal/value.h"

#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "rtl/rounding.h"
#include "rtl/text.h"
#include "script_error.h"

namespace qxs::pascal {

using detail::raiseCastError;

// The box keeps a date apart from a plain Double in data_, though both carry a double.
Value Value::dateTime(double v) {
    Value r;
    r.data_ = DateTimeBox{v};
    return r;
}

// A caller that keeps its own pointer counts as a second owner, so the first mutableRecord() then
// clones and the caller's record stays unchanged.
Value Value::record(std::shared_ptr<RecordValue> rec) {
    Value r;
    r.data_ = std::move(rec);
    return r;
}

Value Value::array(int low, std::vector<Value> items) {
    Value r;
    r.data_ = std::make_shared<ArrayData>(ArrayData{low, std::move(items)});
    return r;
}

// SetData is held as const, so copies can share it with no clone step.
Value Value::set(std::shared_ptr<const SetData> s) {
    Value r;
    r.data_ = std::move(s);
    return r;
}

bool Value::isNumeric() const {
    Type t = type();
    return t == Type::Integer || t == Type::Double || t == Type::DateTime;
}

// The value must hold a record, otherwise std::get throws std::bad_variant_access. Ask for the
// reference again after copying the Value: a write through an old one would show in both copies.
RecordValue &Value::mutableRecord() {
    auto &rec = std::get<std::shared_ptr<RecordValue>>(data_);
    if (rec.use_count() > 1) rec = rec->clone();
    return *rec;
}

ArrayData &Value::mutableArray() {
    auto &arr = std::get<std::shared_ptr<ArrayData>>(data_);
    // Copies the items one by one, but a nested record or array stays shared until it is itself
    // made mutable.
    if (arr.use_count() > 1) arr = std::make_shared<ArrayData>(*arr);
    return *arr;
}

QString Value::typeName() const {
    switch (type()) {
        case Type::Empty:
            return QStringLiteral("Empty");
        case Type::Integer:
            return QStringLiteral("Integer");
        case Type::Double:
            return QStringLiteral("Double");
        case Type::String:
            return QStringLiteral("String");
        case Type::Boolean:
            return QStringLiteral("Boolean");
        case Type::DateTime:
            return QStringLiteral("Date");
        case Type::Record:
            return recordRef().typeName();
        case Type::Array:
            return QStringLiteral("Array");
        case Type::Set:
            return QStringLiteral("Set");
    }
    // Reached only by a type outside the cases. With no default in the switch, the compiler can
    // warn when a new Type has no name here.
    return {};
}

QString Value::toString() const {
    switch (type()) {
        case Type::Empty:
            return {};
        case Type::Integer:
            return rtl::intToStr(integer());
        case Type::Double:
            return rtl::floatToStr(real());
        case Type::String:
            return string();
        case Type::Boolean:
            return boolean() ? QStringLiteral("True") : QStringLiteral("False");
        case Type::DateTime:
            return rtl::dateTimeToStr(dateTimeValue());
        // Records, arrays and sets have no text form and fall through to the cast error.
        default:
            break;
    }
    raiseCastError(typeName(), QStringLiteral("String"));
}

qint64 Value::toInteger() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Integer:
            return integer();
        case Type::Double:
            // Rounds instead of cutting off, so 2.7 gives 3. Dates below follow the same rule: a
            // day number ending in .75 moves to the next day.
            return rtl::round(real());
        case Type::String:
            return rtl::strToInt64(string());
        case Type::Boolean:
            return boolean() ? -1 : 0;
        case Type::DateTime:
            return rtl::round(dateTimeValue());
        default:
            break;
    }
    raiseCastError(typeName(), QStringLiteral("Integer"));
}

double Value::toDouble() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Integer:
            return double(integer());
        case Type::Double:
            return real();
        case Type::String:
            return rtl::strToFloat(string());
        case Type::Boolean:
            return boolean() ? -1 : 0;
        case Type::DateTime:
            return dateTimeValue();
        default:
            break;
    }
    raiseCastError(typeName(), QStringLiteral("Double"));
}

bool Value::toBoolean() const {
    switch (type()) {
        case Type::Empty:
            return false;
        case Type::Integer:
            return integer() != 0;
        case Type::Double:
            return real() != 0;
        case Type::Boolean:
            return boolean();
        case Type::DateTime:
            return dateTimeValue() != 0;
        // The words are tried first, in any ASCII case, then the text as a number: '0' is false
        // and '2' is true. Text that is neither leaves the switch and raises the cast error.
        case Type::String: {
            if (rtl::sameTextAscii(string(), QStringLiteral("True"))) return true;
            if (rtl::sameTextAscii(string(), QStringLiteral("False"))) return false;
            double number = 0;
            if (rtl::tryStrToFloat(string(), number)) return number != 0;
            break;
        }
        default:
            break;
    }
    raiseCastError(typeName(), QStringLiteral("Boolean"));
}

double Value::toDateTime() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Integer:
            return double(integer());
        case Type::Double:
            return real();
        case Type::DateTime:
            return dateTimeValue();
        case Type::String:
            return rtl::strToDateTime(string());
        default:
            break;
    }
    raiseCastError(typeName(), QStringLiteral("Date"));
}

}  // namespace qxs::pascal
