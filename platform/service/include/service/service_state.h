#pragma once

#include <QString>
#include <optional>

// The state of each service as the service manager reports it, kept in two small files per service under
// $QXS_STATE_ROOT/services (default /run/qorv/services): "<name>.pid" holds the process id and
// "<name>.status" the state's name ("RUNNING"). File names are the service name in lower case, since service
// names compare without case. The service's own output goes to "<name>.out" beside them.
namespace qxs::service {

enum class ServiceState {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

// "STOPPED", "START_PENDING", ... as the service manager names the states.
QString stateName(ServiceState state);
std::optional<ServiceState> parseState(const QString &text);

QString stateFolder();

class ServiceStateFiles {
public:
    explicit ServiceStateFiles(const QString &serviceName);

    QString pidFile() const { return base_ + ".pid"; }
    QString statusFile() const { return base_ + ".status"; }
    QString outputFile() const { return base_ + ".out"; }

    // The pid the file holds, when it holds a number (anything else counts as no pid).
    std::optional<qint64> readPid() const;
    std::optional<ServiceState> readState() const;
    // Writers replace the file in one step; false when the file cannot be written.
    bool writePid(qint64 pid) const;
    bool writeState(ServiceState state) const;
    void removePid() const;

private:
    QString base_;
};

}  // namespace qxs::service
