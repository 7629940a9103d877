/*
 * Converts field values to text and back under the current format settings, and orders two values.
 * valueText gives the plain form, displayText applies the field's display format and otherwise
 * falls back on it, and valueFromText goes the other way. Dates pass through rtl::DateTime in both
 * directions, by way of dateTimeOf and valueFromDateTime. Text that cannot be read ends in a
 * DataSetError.
 */
#include "field_text.h"

#include "dataset/errors.h"
#include "dataset/packet.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"

namespace qxs::dataset::detail {

namespace {

QString decimalText(const db::Decimal &d) {
    QString text = d.toString();
    // Without the test for a point, 100 would lose its zeros and read 1. With it, 12.50 becomes
    // 12.5 and 3.00 becomes 3. The local separator goes in last, because the trimming looks for a
    // plain point.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text.replace(u'.', rtl::formatSettings().decimalSeparator);
}

// A time is a part of a day, so noon gives 0.5.
double timeFraction(const db::TimeOfDay &t) {
    return double(t.ticks) / double(db::TimeOfDay::ticksPerDay);
}

}  // namespace

rtl::DateTime dateTimeOf(const db::Value &value, const FieldDef &field) {
    // NULL gives the same number as a real zero date, so a caller that must tell them apart tests
    // isNull first, as valueText and displayText do.
    if (value.isNull()) return 0;
    switch (value.type()) {
        case db::Value::Type::Date:
            return db::Timestamp{value.toDate(), {}}.toDateTime();
        case db::Value::Type::Time:
            return timeFraction(value.toTime());
        case db::Value::Type::Timestamp:
            return value.toTimestamp().toDateTime();
        case db::Value::Type::Text:
            try {
                return rtl::strToDateTime(value.toString());
            } catch (const std::exception &e) {
                throw DataSetError(rtl::errorText(e));
            }
        default:
            break;
    }
    throw DataSetError(QStringLiteral("Campo '%1' não é uma data").arg(field.name));
}

// A date field keeps the day and drops the time, and a time field does the reverse. Other field
// types get the date number itself, converted to their type.
db::Value valueFromDateTime(rtl::DateTime value, const FieldDef &field) {
    const db::Timestamp t = db::Timestamp::fromDateTime(value);
    switch (field.type) {
        case FieldType::Date:
            return t.date;
        case FieldType::Time:
            return t.time;
        case FieldType::DateTime:
            return t;
        default:
            return coerceToField(value, field);
    }
}

QString valueText(const db::Value &value, const FieldDef &field) {
    if (value.isNull()) return {};
    switch (field.type) {
        case FieldType::Boolean:
            return value.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Float:
            return rtl::floatToStr(value.toDouble());
        case FieldType::Decimal:
            return decimalText(value.toDecimal());
        case FieldType::Date:
            return rtl::dateToStr(dateTimeOf(value, field));
        case FieldType::Time:
            return rtl::timeToStr(dateTimeOf(value, field));
        case FieldType::DateTime:
            return rtl::dateTimeToStr(dateTimeOf(value, field));
        default:
            return value.toString();
    }
}

QString displayText(const db::Value &value, const FieldDef &field) {
    if (value.isNull() || field.displayFormat.isEmpty()) return valueText(value, field);
    switch (field.type) {
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return rtl::formatDateTime(field.displayFormat, dateTimeOf(value, field));
        default:
            if (isNumericType(field.type)) return rtl::formatFloat(field.displayFormat, value.toDouble());
            return valueText(value, field);
    }
}

db::Value valueFromText(const QString &text, const FieldDef &field) {
    // Text and blob fields return before the test for empty text, so clearing one does not take
    // the NULL path that the other types take.
    switch (field.type) {
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return text;
        case FieldType::Blob:
            return text.toUtf8();
        default:
            break;
    }
    if (text.isEmpty()) return {};
    try {
        switch (field.type) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                return rtl::strToInt64(text);
            case FieldType::Float:
                return rtl::strToFloat(text);
            case FieldType::Decimal: {
                // The parsed number is only a check that the text is numeric. The value is built
                // from the text itself, so its digits do not pass through a double: with a comma
                // as separator, "1,50" becomes "1.50", and a field of scale 4 then holds 1.5000.
                // The double is used just when the decimal reader refuses the text. Leaving the
                // switch leads to the error at the end.
                double check = 0;
                if (!rtl::tryStrToFloat(text, check)) break;
                QString plain = text.trimmed();
                plain.replace(rtl::formatSettings().decimalSeparator, u'.');
                if (auto d = db::Decimal::fromString(plain)) return coerceToField(*d, field);
                return coerceToField(check, field);
            }
            case FieldType::Boolean:
                if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1") return 1;
                if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u"0") return 0;
                break;
            case FieldType::Date:
                return valueFromDateTime(rtl::strToDate(text), field);
            case FieldType::Time:
                return valueFromDateTime(rtl::strToTime(text), field);
            case FieldType::DateTime:
                return valueFromDateTime(rtl::strToDateTime(text), field);
            default:
                break;
        }
    } catch (const DataSetError &) {
        // Caught ahead of std::exception so that a message already made for the user is passed on
        // unchanged.
        throw;
    } catch (const std::exception &e) {
        throw DataSetError(rtl::errorText(e));
    }
    throw DataSetError(QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(text, field.name));
}

int compareValues(const db::Value &a, const db::Value &b) {
    using T = db::Value::Type;
    // With NULL against 5 this is 0 - 1 = -1, so NULL comes first; two NULLs give 0.
    if (a.isNull() || b.isNull()) return int(!a.isNull()) - int(!b.isNull());
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const T ta = a.type(), tb = b.type();
    if (ta == T::Int && tb == T::Int) return sign(a.toInt(), b.toInt());
    const auto numeric = [](T t) { return t == T::Int || t == T::Decimal || t == T::Double; };
    if (numeric(ta) && numeric(tb)) {
        // Equal scales compare by units, which is exact: 1.50 and 1.75 compare as 150 and 175.
        // Unequal scales and mixed number types go through double.
        if (ta == T::Decimal && tb == T::Decimal && a.toDecimal().scale == b.toDecimal().scale)
            return sign(a.toDecimal().units, b.toDecimal().units);
        return sign(a.toDouble(), b.toDouble());
    }
    if (ta == T::Date && tb == T::Date) return sign(a.toDate(), b.toDate());
    if (ta == T::Time && tb == T::Time) return sign(a.toTime().ticks, b.toTime().ticks);
    // A date can meet a timestamp here: the days decide first, and the ticks only within one day.
    if ((ta == T::Timestamp || ta == T::Date) && (tb == T::Timestamp || tb == T::Date)) {
        const db::Timestamp x = a.toTimestamp(), y = b.toTimestamp();
        if (x.date != y.date) return sign(x.date, y.date);
        return sign(x.time.ticks, y.time.ticks);
    }
    if (ta == T::Bytes && tb == T::Bytes) return sign(a.toBytes(), b.toBytes());
    // Other pairs compare as text by character code, case included, so "10" comes before "9" when
    // one side is not a number. sign reduces the result to -1, 0 or 1.
    return sign(QString::compare(a.toString(), b.toString()), 0);
}

}  // namespace qxs::dataset::detail
