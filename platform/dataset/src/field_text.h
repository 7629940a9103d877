#pragma once

// How a field's value reads and writes as text with the format settings.

#include <QString>

#include "dataset/field.h"
#include "db/value.h"
#include "rtl/datetime.h"

namespace qxs::dataset::detail {

QString valueText(const db::Value &value, const FieldDef &field);
QString displayText(const db::Value &value, const FieldDef &field);
db::Value valueFromText(const QString &text, const FieldDef &field);
rtl::DateTime dateTimeOf(const db::Value &value, const FieldDef &field);
db::Value valueFromDateTime(rtl::DateTime value, const FieldDef &field);
// Order of two values of one field: NULL first, then by number, date or text.
int compareValues(const db::Value &a, const db::Value &b);

}  // namespace qxs::dataset::detail
