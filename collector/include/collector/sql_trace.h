#pragma once

#include <QString>

#include "rtl/datetime.h"

// The collector's SQL trace Vigilo.txt in the module's folder (written while the ini's MONITOR is "S"):
// one line per statement, "{date-time} -  {statement}", the statement with runs of blanks reduced to one
// and trimmed. Before a write, a file that holds more than 500000 bytes in whole 128-byte blocks (500096 on)
// is moved to "Vigilo{yyyymmddHHnnsszzz}.txt" and only the 10 newest such files are kept. The append and the
// move happen under an flock, as several collector processes share the file. Errors are ignored.
namespace qxs::collector {

inline constexpr int kTracesRotacionados = 10;

// The line for a statement at a time, without line end.
QString LinhaTraceSql(rtl::DateTime when, const QString &statement);

void GravaTraceSql(const QString &path, const QString &statement);

}  // namespace qxs::collector
