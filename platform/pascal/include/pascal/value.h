#pragma once

#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace qxs::pascal {

class Value;

// A record held by a value (the format settings record, an exception object). Records are copied
// on write: a value that shares its record with another clones it before changing a field.
class RecordValue {
public:
    virtual ~RecordValue() = default;
    virtual QString typeName() const = 0;
    // Field names are compared in upper case (a-z only); false when the record has no such field.
    virtual bool field(const QString &upperName, Value &result) const = 0;
    // Throws a script error for an unknown field or a value of the wrong kind.
    virtual void setField(const QString &upperName, const Value &value) = 0;
    virtual std::shared_ptr<RecordValue> clone() const = 0;
};

// An array of values with its lowest index (the month and day names of the format settings).
struct ArrayData {
    int low = 1;
    std::vector<Value> items;
};

// A set constructor's elements, each a range [first, last] (a single element has first == last).
struct SetData;

// The interpreter's variant: empty, integer, double, string, boolean, date-time, record, array or set.
// Conversions follow the platform's variant rules and the runtime's format settings; a value that does
// not convert raises the runtime's conversion errors.
class Value {
public:
    enum class Type { Empty, Integer, Double, String, Boolean, DateTime, Record, Array, Set };

    Value() = default;
    Value(qint64 v) : data_(v) {}
    Value(int v) : data_(qint64(v)) {}
    Value(double v) : data_(v) {}
    Value(const QString &v) : data_(v) {}
    Value(QString &&v) : data_(std::move(v)) {}
    Value(const char *v) : data_(QString::fromUtf8(v)) {}
    Value(bool v) : data_(v) {}
    static Value dateTime(double v);
    static Value record(std::shared_ptr<RecordValue> r);
    static Value array(int low, std::vector<Value> items);
    static Value set(std::shared_ptr<const SetData> s);

    Type type() const { return Type(data_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isString() const { return type() == Type::String; }
    bool isNumeric() const;  // integer, double or date-time

    // Raw access; the type must match.
    qint64 integer() const { return std::get<qint64>(data_); }
    double real() const { return std::get<double>(data_); }
    const QString &string() const { return std::get<QString>(data_); }
    QString &mutableString() { return std::get<QString>(data_); }
    bool boolean() const { return std::get<bool>(data_); }
    double dateTimeValue() const { return std::get<DateTimeBox>(data_).value; }
    const RecordValue &recordRef() const { return *std::get<std::shared_ptr<RecordValue>>(data_); }
    RecordValue &mutableRecord();  // clones a shared record first
    const ArrayData &arrayRef() const { return *std::get<std::shared_ptr<ArrayData>>(data_); }
    ArrayData &mutableArray();  // clones a shared array first
    const SetData &setRef() const { return *std::get<std::shared_ptr<const SetData>>(data_); }

    // Conversions with the platform's variant rules.
    QString toString() const;   // integer decimal, double as FloatToStr, "True"/"False", DateTimeToStr, ""
    qint64 toInteger() const;   // strings read as whole numbers, doubles rounded halves to even
    double toDouble() const;    // strings read with the decimal separator of the settings
    bool toBoolean() const;     // numbers: non-zero; strings "True"/"False" in any case or a number
    double toDateTime() const;  // strings read as a date with an optional time
    QString typeName() const;   // the type as the platform names it ("String", "Integer", ...)

private:
    struct DateTimeBox {
        double value;
    };
    std::variant<std::monostate, qint64, double, QString, bool, DateTimeBox, std::shared_ptr<RecordValue>,
                 std::shared_ptr<ArrayData>, std::shared_ptr<const SetData>>
        data_;
};

struct SetData {
    std::vector<std::pair<Value, Value>> ranges;
};

}  // namespace qxs::pascal
