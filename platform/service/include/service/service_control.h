#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "service/service_state.h"
#include "service/service_table.h"

// Service control (the service manager's side): starts, stops, pauses, continues and queries the services
// of the table. A service program is started detached in its own session with its folder as working folder;
// it keeps its pid and status files up to date itself (see service_app.h). An outside server's entry is
// driven by its start and stop command lines.
namespace qxs::service {

// The service manager's error numbers, kept so that messages read as operators know them.
enum class ServiceErrorCode {
    FileNotFound = 2,
    InvalidControl = 1052,
    NoResponse = 1053,
    AlreadyRunning = 1056,
    Disabled = 1058,
    DoesNotExist = 1060,
    NotActive = 1062,
    ProcessEnded = 1067,
    CommandFailed = 1064,
};

class ServiceError : public std::runtime_error {
public:
    ServiceError(ServiceErrorCode code, const QString &message);
    ServiceErrorCode code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    ServiceErrorCode code_;
};

struct ServiceStatus {
    QString name;
    ServiceState state = ServiceState::Stopped;
    qint64 pid = 0;  // 0 when no process runs
};

inline constexpr std::chrono::milliseconds kStartWait{60000};
inline constexpr std::chrono::milliseconds kStopWait{30000};

class ServiceControl {
public:
    explicit ServiceControl(ServiceTable table = ServiceTable()) : table_(std::move(table)) {}
    const ServiceTable &table() const { return table_; }

    // The entry of exactly that name; throws DoesNotExist.
    ServiceEntry entry(const QString &name) const;

    // Returns as soon as the program has been started (sc start); an outside server's start command is run
    // to its end. Stale pid and status files of a killed process do not stand in the way.
    void start(const QString &name);
    // Waits until the service reports itself running (net start); throws ProcessEnded when it ended
    // without doing so (it reported "not started") and NoResponse at the time-out.
    void startAndWait(const QString &name, std::chrono::milliseconds timeout = kStartWait);
    // Asks the service to stop and returns at once (sc stop).
    void stop(const QString &name);
    // Asks the service to stop and waits until its process has ended (net stop).
    void stopAndWait(const QString &name, std::chrono::milliseconds timeout = kStopWait);
    void pause(const QString &name);
    void resume(const QString &name);

    ServiceStatus query(const QString &name) const;

private:
    qint64 runningPid(const ServiceEntry &entry) const;
    void runCommand(const ServiceEntry &entry, const QString &commandLine, ServiceState after);

    ServiceTable table_;
};

// Waits until the condition holds or the time-out passes, letting the event loop run; true when it held.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

}  // namespace qxs::service
