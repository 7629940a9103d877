/*
 * Appends SQL statements with their time to a trace file shared between processes, and moves the
 * file aside once it passes the size limit. The size check, the move and the append all run under
 * one lock.
 */
#include "collector/sql_trace.h"

#include <QFile>
#include <QFileInfo>

#include "common/log_file.h"
#include "file_lock.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"

namespace qxs::collector {

namespace {

constexpr qint64 kBloco = 128;

QString linhaCompacta(const QString &statement) {
    QString line = statement;
    while (line.contains(QStringLiteral("  "))) line.replace(QStringLiteral("  "), QStringLiteral(" "));
    return line.trimmed();
}

}  // namespace

QString LinhaTraceSql(rtl::DateTime when, const QString &statement) {
    return rtl::dateTimeToStr(when) + QStringLiteral(" -  ") + linhaCompacta(statement);
}

void GravaTraceSql(const QString &path, const QString &statement) {
    const QFileInfo nome(path);
    const QString folder = nome.absolutePath();
    // For trace.txt the lock is trace.lock in the same folder; a lock on the trace itself would
    // follow the file when it is renamed.
    const TravaArquivo trava(folder + QLatin1Char('/') + nome.completeBaseName() + QStringLiteral(".lock"));
    // Read after the wait for the lock, so the line carries the time of writing.
    const rtl::DateTime agora = rtl::now();
    const QFileInfo info(path);  // read under the lock
    // Rounded down to whole blocks: 1000 bytes count as 896.
    if (info.exists() && (info.size() / kBloco) * kBloco > common::kLimiteLogBytes) {
        const QString rotated = folder + QLatin1Char('/') + info.completeBaseName() +
                                rtl::formatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), agora) +
                                QStringLiteral(".txt");
        // Old traces are purged after a successful move; otherwise the current file keeps growing.
        if (!QFile::exists(rotated) && QFile::rename(path, rotated))
            common::ApagaArquivos(
                folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("?????????????????.txt"),
                kTracesRotacionados);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write((LinhaTraceSql(agora, statement) + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace qxs::collector
