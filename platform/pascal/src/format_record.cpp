/*
 * Gives scripts access to a set of format settings, as a whole record or one field at a time.
 * formatFieldByName turns an upper-case name into a FormatField, and readFormatField or
 * writeFormatField then moves the value between the rtl struct and a script Value. The record
 * class goes through these same functions, so a field is converted and checked alike whether it is
 * reached through a record or directly on a FormatSettings. Each record holds its own copy of the
 * settings, so writing to it leaves the source struct unchanged.
 */
#include "format_record.h"

#include <QHash>

#include "exec.h"

namespace qxs::pascal::detail {

namespace {

// An unknown name is handled differently by the two accessors: field returns false and leaves
// result untouched, so its caller decides what to do, while setField raises a script error.
class FormatSettingsRecord : public RecordValue {
public:
    explicit FormatSettingsRecord(const rtl::FormatSettings &s) : settings(s) {}
    QString typeName() const override { return QStringLiteral("TFormatSettings"); }
    bool field(const QString &upperName, Value &result) const override {
        auto f = formatFieldByName(upperName);
        if (!f) return false;
        result = readFormatField(settings, *f);
        return true;
    }
    void setField(const QString &upperName, const Value &value) override {
        auto f = formatFieldByName(upperName);
        if (!f)
            raiseScriptError(QStringLiteral("Exception"),
                             QStringLiteral("Campo desconhecido: %1").arg(upperName));
        writeFormatField(settings, *f, value);
    }
    // The new record gets its own settings, so a later setField on either one does not show in the
    // other.
    std::shared_ptr<RecordValue> clone() const override {
        return std::make_shared<FormatSettingsRecord>(settings);
    }

    // Public because asFormatSettings hands out a pointer to it.
    rtl::FormatSettings settings;
};

// The elements keep the order of the list. The 1 matches the array[1..n] that namesFrom names in
// its error.
Value namesValue(const QStringList &names) {
    std::vector<Value> items(names.cbegin(), names.cend());
    return Value::array(1, std::move(items));
}

// Accepts only an array with exactly count elements. The list is built completely before it is
// returned, so if an element fails to convert, the caller's assignment does not happen and the old
// names stay.
QStringList namesFrom(const Value &value, qsizetype count) {
    if (value.type() != Value::Type::Array || qsizetype(value.arrayRef().items.size()) != count)
        raiseCastError(value.typeName(), QStringLiteral("array[1..%1] of String").arg(count));
    QStringList names;
    for (const Value &item : value.arrayRef().items) names << item.toString();
    return names;
}

}  // namespace

// The keys are upper case and the lookup is exact, so callers must fold the name first:
// "DateSeparator" as written would not be found.
std::optional<FormatField> formatFieldByName(const QString &upperName) {
    static const QHash<QString, FormatField> fields{
        {"DATESEPARATOR", FormatField::DateSeparator},
        {"TIMESEPARATOR", FormatField::TimeSeparator},
        {"SHORTDATEFORMAT", FormatField::ShortDateFormat},
        {"LONGDATEFORMAT", FormatField::LongDateFormat},
        {"SHORTTIMEFORMAT", FormatField::ShortTimeFormat},
        {"LONGTIMEFORMAT", FormatField::LongTimeFormat},
        {"DECIMALSEPARATOR", FormatField::DecimalSeparator},
        {"THOUSANDSEPARATOR", FormatField::ThousandSeparator},
        {"TWODIGITYEARCENTURYWINDOW", FormatField::TwoDigitYearCenturyWindow},
        {"TIMEAMSTRING", FormatField::TimeAMString},
        {"TIMEPMSTRING", FormatField::TimePMString},
        {"SHORTMONTHNAMES", FormatField::ShortMonthNames},
        {"LONGMONTHNAMES", FormatField::LongMonthNames},
        {"SHORTDAYNAMES", FormatField::ShortDayNames},
        {"LONGDAYNAMES", FormatField::LongDayNames},
    };
    auto found = fields.constFind(upperName);
    if (found == fields.cend()) return std::nullopt;
    return found.value();
}

// Separators are single characters in the struct and become one-character texts here. Name lists
// come back as new arrays, so changing an element of the result does not change the settings; the
// changed array has to go through writeFormatField.
Value readFormatField(const rtl::FormatSettings &s, FormatField field) {
    switch (field) {
        case FormatField::DateSeparator:
            return Value(QString(s.dateSeparator));
        case FormatField::TimeSeparator:
            return Value(QString(s.timeSeparator));
        case FormatField::ShortDateFormat:
            return Value(s.shortDateFormat);
        case FormatField::LongDateFormat:
            return Value(s.longDateFormat);
        case FormatField::ShortTimeFormat:
            return Value(s.shortTimeFormat);
        case FormatField::LongTimeFormat:
            return Value(s.longTimeFormat);
        case FormatField::DecimalSeparator:
            return Value(QString(s.decimalSeparator));
        case FormatField::ThousandSeparator:
            return Value(QString(s.thousandSeparator));
        case FormatField::TwoDigitYearCenturyWindow:
            return Value(s.twoDigitYearCenturyWindow);
        case FormatField::TimeAMString:
            return Value(s.timeAMString);
        case FormatField::TimePMString:
            return Value(s.timePMString);
        case FormatField::ShortMonthNames:
            return namesValue(s.shortMonthNames);
        case FormatField::LongMonthNames:
            return namesValue(s.longMonthNames);
        case FormatField::ShortDayNames:
            return namesValue(s.shortDayNames);
        case FormatField::LongDayNames:
            return namesValue(s.longDayNames);
    }
    // Every enumerator returns above. Leaving out a default lets the compiler warn when a new
    // FormatField has no case.
    return {};
}

// Each value is converted and checked before it is assigned, so a failed write leaves the field as
// it was.
void writeFormatField(rtl::FormatSettings &s, FormatField field, const Value &v) {
    switch (field) {
        case FormatField::DateSeparator:
            s.dateSeparator = toChar(v);
            break;
        case FormatField::TimeSeparator:
            s.timeSeparator = toChar(v);
            break;
        case FormatField::ShortDateFormat:
            s.shortDateFormat = v.toString();
            break;
        case FormatField::LongDateFormat:
            s.longDateFormat = v.toString();
            break;
        case FormatField::ShortTimeFormat:
            s.shortTimeFormat = v.toString();
            break;
        case FormatField::LongTimeFormat:
            s.longTimeFormat = v.toString();
            break;
        case FormatField::DecimalSeparator:
            s.decimalSeparator = toChar(v);
            break;
        case FormatField::ThousandSeparator:
            s.thousandSeparator = toChar(v);
            break;
        case FormatField::TwoDigitYearCenturyWindow: {
            qint64 window = v.toInteger();
            // The range is tested on the 64-bit value, before narrowing: 4294967346 would
            // otherwise become 50 as an int and pass.
            if (window < 0 || window > 99)
                raiseScriptError(QStringLiteral("ERangeError"), QStringLiteral("Valor fora da faixa"));
            s.twoDigitYearCenturyWindow = int(window);
            break;
        }
        case FormatField::TimeAMString:
            s.timeAMString = v.toString();
            break;
        case FormatField::TimePMString:
            s.timePMString = v.toString();
            break;
        case FormatField::ShortMonthNames:
            // Month lists need 12 names and day lists 7; a shorter or longer array raises a cast
            // error.
            s.shortMonthNames = namesFrom(v, 12);
            break;
        case FormatField::LongMonthNames:
            s.longMonthNames = namesFrom(v, 12);
            break;
        case FormatField::ShortDayNames:
            s.shortDayNames = namesFrom(v, 7);
            break;
        case FormatField::LongDayNames:
            s.longDayNames = namesFrom(v, 7);
            break;
    }
}

Value formatSettingsValue(const rtl::FormatSettings &settings) {
    return Value::record(std::make_shared<FormatSettingsRecord>(settings));
}

// The pointer refers to the settings inside the record, not to a copy, so it must not be used
// after that record is gone.
const rtl::FormatSettings *asFormatSettings(const Value &value) {
    if (value.type() != Value::Type::Record) return nullptr;
    // Other classes can derive from RecordValue too; for those the cast gives nullptr.
    auto *rec = dynamic_cast<const FormatSettingsRecord *>(&value.recordRef());
    return rec ? &rec->settings : nullptr;
}

}  // namespace qxs::pascal::detail
