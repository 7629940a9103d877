/*
 * Keeps the pid and the state of a service as one-line text files under the state folder. Writers
 * replace the file as a whole, and readers turn a missing or unreadable file into an empty
 * optional, so a caller treats both like text that does not parse.
 */
#include "service/service_state.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "rtl/text.h"
#include "service/process_list.h"

namespace qxs::service {
namespace {

constexpr struct {
    ServiceState state;
    const char *name;
} kStateNames[] = {
    {ServiceState::Stopped, "STOPPED"},
    {ServiceState::StartPending, "START_PENDING"},
    {ServiceState::StopPending, "STOP_PENDING"},
    {ServiceState::Running, "RUNNING"},
    {ServiceState::ContinuePending, "CONTINUE_PENDING"},
    {ServiceState::PausePending, "PAUSE_PENDING"},
    {ServiceState::Paused, "PAUSED"},
};

QString readLine(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The limit bounds what a damaged or foreign file can make us read; trimming drops the newline
    // writeText adds.
    return rtl::trim(QString::fromUtf8(file.readLine(64)));
}

bool writeText(const QString &path, const QString &text) {
    if (!QDir().mkpath(stateFolder())) return false;
    // The text goes to a temporary file that commit renames into place, so a reader sees the old
    // line or the new one, not half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8() + '\n');
    return file.commit();
}

}  // namespace

QString stateName(ServiceState state) {
    for (const auto &entry : kStateNames)
        if (entry.state == state) return QString::fromLatin1(entry.name);
    // No table entry has this name, so parseState gives nullopt for it.
    return QStringLiteral("UNKNOWN");
}

std::optional<ServiceState> parseState(const QString &text) {
    for (const auto &entry : kStateNames)
        if (text == QLatin1String(entry.name)) return entry.state;
    return std::nullopt;
}

QString stateFolder() {
    QString root = qEnvironmentVariable("QXS_STATE_ROOT");
    if (root.isEmpty()) root = QStringLiteral("/run/qorv");
    return root + "/services";
}

// Lowering the name makes "Apache" and "APACHE" share the same files.
ServiceStateFiles::ServiceStateFiles(const QString &serviceName)
    : base_(stateFolder() + QLatin1Char('/') + rtl::lowerAscii(serviceName)) {}

std::optional<qint64> ServiceStateFiles::readPid() const {
    return parsePid(readLine(pidFile()));
}

std::optional<ServiceState> ServiceStateFiles::readState() const {
    return parseState(readLine(statusFile()));
}

bool ServiceStateFiles::writePid(qint64 pid) const {
    return writeText(pidFile(), QString::number(pid));
}

bool ServiceStateFiles::writeState(ServiceState state) const {
    return writeText(statusFile(), stateName(state));
}

void ServiceStateFiles::removePid() const {
    QFile::remove(pidFile());
}

}  // namespace qxs::service
