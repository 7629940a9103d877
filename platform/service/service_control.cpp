/*
 * Controls services from outside their process, each operation starting from the service's table
 * entry. A normal service is launched detached, then steered by signals and watched through its
 * pid and status files; an external one is driven by its start and stop commands, and its status
 * file is written here. start and stop return once the request is made, while the AndWait forms
 * poll until the outcome shows or the time runs out. Refusals and failures come back as a
 * ServiceError with a code.
 */
#include "service/service_control.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "service/process_launch.h"
#include "service/process_list.h"
#include "service/service_signals.h"

namespace qxs::service {
namespace {

constexpr std::chrono::milliseconds kPollInterval{25};
constexpr std::chrono::milliseconds kCommandWait{120000};

}  // namespace

ServiceError::ServiceError(ServiceErrorCode code, const QString &message)
    : std::runtime_error(message.toStdString()), code_(code) {}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        // The condition is tested before the clock, so it is judged at least once even with a zero
        // time-out.
        if (condition()) return true;
        if (elapsed.hasExpired(timeout.count())) return false;
        // Lets the caller's own events run during the wait; a program without an application
        // object only sleeps.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kPollInterval.count()));
        QThread::msleep(static_cast<unsigned long>(kPollInterval.count()));
    }
}

ServiceEntry ServiceControl::entry(const QString &name) const {
    if (auto found = table_.entry(name)) return *found;
    throw ServiceError(ServiceErrorCode::DoesNotExist,
                       "O serviço especificado não existe como serviço instalado: " + name);
}

// The pid of the service's live process: the pid file names a process of the service's image (a process of
// another user whose image cannot be read counts as the service's). 0 when none runs.
qint64 ServiceControl::runningPid(const ServiceEntry &entry) const {
    const auto pid = ServiceStateFiles(entry.name).readPid();
    if (!pid) return 0;
    const auto process = processInfo(*pid);
    // A pid file can outlive its process. An ended process or a zombie gives no information and
    // counts as not running.
    if (!process) return 0;
    if (process->exePath.isEmpty() && process->uid != ::getuid()) return *pid;
    // Guards against a reused number: if the file says 812 and 812 is now a shell, the names
    // differ and the result is 0.
    return sameImageName(process->imageName, QFileInfo(entry.imagePath).fileName()) ? *pid : 0;
}

void ServiceControl::runCommand(const ServiceEntry &entry, const QString &commandLine, ServiceState after) {
    // Quotes group words, but no shell is involved: a pipe or a variable in the line reaches the
    // program as plain text.
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        throw ServiceError(ServiceErrorCode::InvalidControl,
                           "O serviço " + entry.name + " não tem o comando para esta operação.");
    const RunResult result = runAndWait(words.first(), words.mid(1), {}, kCommandWait);
    if (!result.finished || result.exitCode != 0)
        throw ServiceError(ServiceErrorCode::CommandFailed,
                           "O comando do serviço " + entry.name + " falhou: " + commandLine +
                               (result.error.isEmpty() ? QString() : " (" + result.error + ")"));
    // An external entry has no pid to check, so query relies on this file alone. It is written
    // only after the command succeeded, and a failed command leaves the earlier state.
    ServiceStateFiles(entry.name).writeState(after);
}

void ServiceControl::start(const QString &name) {
    const ServiceEntry service = entry(name);
    if (service.isExternal()) return runCommand(service, service.startCommand, ServiceState::Running);
    if (service.startType == StartType::Disabled)
        throw ServiceError(ServiceErrorCode::Disabled,
                           "O serviço " + service.name + " não pode ser iniciado porque está desabilitado.");
    // This and the other checks come before any file is touched, so a refused start leaves a
    // running service's state as it was.
    if (runningPid(service) != 0)
        throw ServiceError(ServiceErrorCode::AlreadyRunning,
                           "Uma instância do serviço " + service.name + " já está em execução.");
    const QFileInfo image(service.imagePath);
    if (!image.isFile() || !image.isExecutable())
        throw ServiceError(ServiceErrorCode::FileNotFound,
                           "O sistema não pode encontrar o arquivo especificado: " + service.imagePath);

    const ServiceStateFiles files(service.name);
    // Must come before the launch. A RUNNING left from an earlier run would satisfy startAndWait
    // at once, and a write after the launch could cover the state the new process has reported.
    if (!files.writeState(ServiceState::StartPending))
        throw ServiceError(ServiceErrorCode::FileNotFound,
                           "Não foi possível gravar o estado do serviço em " + files.statusFile());
    // The launch appends to this file, so removing it first leaves only the new run's output.
    QFile::remove(files.outputFile());
    QString error;
    const auto pid =
        startDetached(image.absoluteFilePath(), {}, {image.absolutePath(), files.outputFile()}, &error);
    if (!pid) {
        files.writeState(ServiceState::Stopped);
        throw ServiceError(ServiceErrorCode::FileNotFound,
                           "O serviço " + service.name + " não pôde ser iniciado: " + error);
    }
    // The service writes the same number itself, but only once it is up. Without this write,
    // startAndWait could find no pid in between and take the service for ended.
    files.writePid(*pid);
}

void ServiceControl::startAndWait(const QString &name, std::chrono::milliseconds timeout) {
    start(name);
    const ServiceEntry service = entry(name);
    // The start command of an external entry has already been waited for inside start.
    if (service.isExternal()) return;
    const ServiceStateFiles files(service.name);
    bool ended = false;
    const bool running = waitFor(
        [&] {
            // A service that fails to start removes its pid file and exits, which ends the wait
            // early instead of using up the time-out.
            if (runningPid(service) == 0) {
                ended = true;
                return true;
            }
            return files.readState() == ServiceState::Running;
        },
        timeout);
    // Has to be tested first: the condition also returns true for a process that ended, so
    // `running` is true then as well.
    if (ended)
        throw ServiceError(
            ServiceErrorCode::ProcessEnded,
            "O serviço " + service.name + " não pôde ser iniciado. O serviço não relatou um erro.");
    if (!running)
        throw ServiceError(
            ServiceErrorCode::NoResponse,
            "O serviço " + service.name + " não respondeu à solicitação de início em tempo hábil.");
}

void ServiceControl::stop(const QString &name) {
    const ServiceEntry service = entry(name);
    if (service.isExternal()) return runCommand(service, service.stopCommand, ServiceState::Stopped);
    const qint64 pid = runningPid(service);
    // SIGTERM only asks; the process may still be shutting down when this returns. A signal that
    // cannot be sent is reported like a service that is not running.
    if (pid == 0 || !signalProcess(pid, SIGTERM))
        throw ServiceError(ServiceErrorCode::NotActive, "O serviço " + service.name + " não foi iniciado.");
}

void ServiceControl::stopAndWait(const QString &name, std::chrono::milliseconds timeout) {
    const ServiceEntry service = entry(name);
    // Read before the request, because the service removes its pid file shortly before its process
    // ends. Looked up afterwards, the pid could be 0 while the process still runs.
    const qint64 pid = service.isExternal() ? 0 : runningPid(service);
    stop(name);
    if (service.isExternal()) return;
    // Waits for the process, not for the status file, so its program and files are released when
    // this returns. A zombie counts as gone.
    if (!waitFor([&] { return !processInfo(pid).has_value(); }, timeout))
        throw ServiceError(
            ServiceErrorCode::NoResponse,
            "O serviço " + service.name + " não respondeu à solicitação de parada em tempo hábil.");
}

void ServiceControl::pause(const QString &name) {
    const ServiceEntry service = entry(name);
    const qint64 pid = service.isExternal() ? 0 : runningPid(service);
    // The service ignores a pause unless it is running, so the state is checked here to give the
    // caller an error instead of silence. External entries have pid 0 and are always refused.
    // Success means the signal was sent, not that the service has paused.
    if (pid == 0 || ServiceStateFiles(service.name).readState() != ServiceState::Running ||
        !signalProcess(pid, kPauseSignal))
        throw ServiceError(ServiceErrorCode::InvalidControl,
                           "O controle solicitado não é válido para o serviço " + service.name + ".");
}

void ServiceControl::resume(const QString &name) {
    const ServiceEntry service = entry(name);
    const qint64 pid = service.isExternal() ? 0 : runningPid(service);
    // The same rule as for pause, with Paused as the one state to continue from.
    if (pid == 0 || ServiceStateFiles(service.name).readState() != ServiceState::Paused ||
        !signalProcess(pid, kContinueSignal))
        throw ServiceError(ServiceErrorCode::InvalidControl,
                           "O controle solicitado não é válido para o serviço " + service.name + ".");
}

ServiceStatus ServiceControl::query(const QString &name) const {
    const ServiceEntry service = entry(name);
    ServiceStatus status;
    status.name = service.name;
    const ServiceStateFiles files(service.name);
    if (service.isExternal()) {
        // With no readable state, an external service counts as stopped, since there is no process
        // to tell otherwise.
        status.state = files.readState().value_or(ServiceState::Stopped);
        return status;
    }
    status.pid = runningPid(service);
    if (status.pid == 0) return status;  // no process: stopped, whatever a stale status file says
    // A live process without a readable state counts as running.
    status.state = files.readState().value_or(ServiceState::Running);
    // The service writes STOPPED just before it exits. While its process is still there, callers
    // see it as stopping, so Stopped always means that no process was found.
    if (status.state == ServiceState::Stopped) status.state = ServiceState::StopPending;
    return status;
}

}  // namespace qxs::service
