/*
 * Turns a program into a service: with the install or uninstall switch it edits the service table
 * and ends, otherwise it runs the service in the event loop. ServiceRunner takes stop, pause and
 * continue requests as signals from ServiceSignals, calls the Service's hooks and records each
 * step in the state files that ServiceControl reads from other processes. The pid file goes in
 * before the first state and comes out after the last one. Exceptions from the hooks are caught
 * and reported here, so none reaches the event loop.
 */
#include "service/service_app.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "rtl/text.h"
#include "service/process_list.h"
#include "service/service_state.h"
#include "service/service_signals.h"

namespace qxs::service {
namespace {

void report(const QString &line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool isSwitch(const QString &argument, const char *name) {
    const QString upper = rtl::upperAscii(argument);
    // Only the argument is turned to upper case, so `name` must be given in capitals: "/install"
    // and "-Install" both match "INSTALL".
    return upper == QLatin1Char('/') + QLatin1String(name) || upper == QLatin1Char('-') + QLatin1String(name);
}

int install(const ServiceDefinition &definition, Service &service) {
    ServiceEntry entry;
    entry.name = definition.name;
    entry.imagePath = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    entry.displayName = definition.displayName;
    entry.startType = definition.startType;
    entry.description = definition.description;
    try {
        ServiceTable().install(entry);
        // The hook runs with the entry already in the table. When it throws, the exit code is 1
        // and the entry stays.
        service.afterInstall();
    } catch (const std::exception &error) {
        report("Erro ao instalar o serviço " + definition.name + ": " + QString::fromUtf8(error.what()));
        return 1;
    }
    report("Serviço " + definition.name + " instalado com êxito.");
    return 0;
}

int uninstall(const ServiceDefinition &definition, Service &service) {
    try {
        // With no entry to remove, the hook is not called and the command fails.
        if (!ServiceTable().uninstall(definition.name)) {
            report("O serviço " + definition.name + " não está instalado.");
            return 1;
        }
        service.afterUninstall();
    } catch (const std::exception &error) {
        report("Erro ao desinstalar o serviço " + definition.name + ": " + QString::fromUtf8(error.what()));
        return 1;
    }
    report("Serviço " + definition.name + " desinstalado com êxito.");
    return 0;
}

// Another live process of this program that the pid file names (this service already runs).
bool anotherInstanceRuns(const ServiceStateFiles &files) {
    const auto pid = files.readPid();
    // Whoever started this process may already have written its pid to the file, as
    // ServiceControl::start does. That is this instance, not another.
    if (!pid || *pid == ::getpid()) return false;
    const auto process = processInfo(*pid);
    // A pid file left by a crash may name a number that a different program now has, so the image
    // name must match too.
    return process &&
           sameImageName(process->imageName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

// The running service: receives the requests and keeps the state files.
class ServiceRunner : public QObject {
public:
    // Definition and service are kept by reference and must outlive the runner.
    ServiceRunner(const ServiceDefinition &definition, Service &service)
        : definition_(definition), service_(service), files_(definition.name) {
        connect(&signals_, &ServiceSignals::stopRequested, this, &ServiceRunner::stop);
        connect(&signals_, &ServiceSignals::pauseRequested, this, &ServiceRunner::pause);
        connect(&signals_, &ServiceSignals::continueRequested, this, &ServiceRunner::resume);
    }

    int run() {
        if (anotherInstanceRuns(files_)) {
            report("Uma instância do serviço " + definition_.name + " já está em execução.");
            return 1;
        }
        // Other processes believe the status file only while the pid file names a live process, so
        // the pid goes first.
        files_.writePid(::getpid());
        setState(ServiceState::StartPending);
        // The start runs as an event inside exec(). Called directly here, a failed start would
        // call exit() before the loop exists, which has no effect, and the process would stay.
        QTimer::singleShot(0, this, &ServiceRunner::start);
        return QCoreApplication::exec();
    }

private:
    void setState(ServiceState state) {
        // The state in memory changes even when the file cannot be written, so later requests are
        // still judged by the real state.
        state_ = state;
        if (!files_.writeState(state)) report("Não foi possível gravar o estado em " + files_.statusFile());
    }

    void start() {
        bool started = false;
        QString reason;
        try {
            started = service_.start();
        } catch (const std::exception &error) {
            reason = QString::fromUtf8(error.what());
        }
        // A false return and an exception both end the process with exit code 1; only the
        // exception supplies a reason to report.
        if (!started) {
            report("Serviço " + definition_.name + " não iniciado." + (reason.isEmpty() ? "" : " " + reason));
            finish(1);
            return;
        }
        setState(ServiceState::Running);
        report("Serviço " + definition_.name + " iniciado.");
    }

    void stop() {
        // The flag is never cleared, so a further stop request, even one delivered while the
        // service is still stopping, does nothing.
        if (stopping_ || state_ == ServiceState::Stopped) return;
        stopping_ = true;
        setState(ServiceState::StopPending);
        try {
            service_.stop();
        } catch (const std::exception &error) {
            // A failing stop hook does not keep the process alive: it goes on to finish with exit
            // code 0.
            report("Erro ao parar o serviço " + definition_.name + ": " + QString::fromUtf8(error.what()));
        }
        report("Serviço " + definition_.name + " parado.");
        finish(0);
    }

    void pause() {
        // Requests in any other state are dropped without a message. If the hook throws, the
        // service counts as running again.
        if (state_ != ServiceState::Running) return;
        setState(ServiceState::PausePending);
        try {
            service_.pause();
            setState(ServiceState::Paused);
        } catch (const std::exception &error) {
            report("Erro ao pausar o serviço " + definition_.name + ": " + QString::fromUtf8(error.what()));
            setState(ServiceState::Running);
        }
    }

    void resume() {
        // The reverse of pause: accepted only when paused, and a failure goes back to Paused.
        if (state_ != ServiceState::Paused) return;
        setState(ServiceState::ContinuePending);
        try {
            service_.resume();
            setState(ServiceState::Running);
        } catch (const std::exception &error) {
            report("Erro ao continuar o serviço " + definition_.name + ": " +
                   QString::fromUtf8(error.what()));
            setState(ServiceState::Paused);
        }
    }

    void finish(int exitCode) {
        // The process is still alive here. Until the pid file is gone, ServiceControl::query shows
        // this state as StopPending.
        setState(ServiceState::Stopped);
        files_.removePid();
        QCoreApplication::exit(exitCode);
    }

    const ServiceDefinition &definition_;
    Service &service_;
    ServiceStateFiles files_;
    ServiceSignals signals_;
    ServiceState state_ = ServiceState::StartPending;
    bool stopping_ = false;
};

}  // namespace

int runService(const ServiceDefinition &definition, Service &service) {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && isSwitch(arguments[1], "INSTALL")) return install(definition, service);
    if (arguments.size() > 1 && isSwitch(arguments[1], "UNINSTALL")) return uninstall(definition, service);
    // Relative paths in the service then start from the program's folder, whatever folder it was
    // launched from. The switches above return earlier and keep the caller's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    ServiceRunner runner(definition, service);
    return runner.run();
}

}  // namespace qxs::service
