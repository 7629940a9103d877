#pragma once

#include <QString>

#include "service/service_table.h"

// The service framework: a service is a program on the Qt event loop. Its main() creates the application
// object and calls runService():
//   - "/install" (any case, also "-install") writes the service's entry (image path = this program,
//     display name, start type, description) into the service table, then calls afterInstall();
//   - "/uninstall" removes the entry, then calls afterUninstall();
//   - without a switch the program runs as the service: its working folder becomes the program's folder,
//     its pid and status go to the state files, start() runs on the event loop and reports "started"
//     (true) or "not started" (false or an exception, and the program ends). Timers then tick on the event
//     loop. SIGTERM runs stop() and reports the service stopped even when stop() fails; SIGUSR1 and SIGUSR2
//     run pause() and resume() (`qxs-svc sc pause|continue`).
namespace qxs::service {

struct ServiceDefinition {
    QString name;         // service name, e.g. "USrvQxS"
    QString displayName;  // e.g. "Qorv - Serviço de Integração Tremaut"
    QString description;  // written into the entry at install when not empty
    StartType startType = StartType::Automatic;
};

class Service {
public:
    virtual ~Service() = default;
    // True when the service started; false (or an exception) reports it not started.
    virtual bool start() = 0;
    virtual void stop() {}
    virtual void pause() {}
    virtual void resume() {}
    // Runs after /install has written the entry; must not wait for a person when nobody is there.
    virtual void afterInstall() {}
    // Runs after /uninstall has removed the entry.
    virtual void afterUninstall() {}
};

// Runs the program as described above and returns its exit code (0 on success). Needs the application
// object (QCoreApplication or QApplication) to exist.
int runService(const ServiceDefinition &definition, Service &service);

}  // namespace qxs::service
