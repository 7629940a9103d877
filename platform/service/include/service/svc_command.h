#pragma once

#include <QStringList>
#include <QTextStream>

// The qxs-svc command: the verbs that restart scripts and installers run in place of the Windows tools.
//   sc start|stop|query|pause|continue|delete <service>   returns at once (stop: the request is sent)
//   net start|stop|pause|continue <service>               start/stop wait until running/stopped (bounded)
//   taskkill [/F] [/T] /IM <image> | /PID <pid> ...       /F kills, without it the process is asked to end
//   iisreset [/start|/stop|/restart]                      drives the web server's entry
//   regsvr32 [/s] [/u] <library>                          nothing to register here: succeeds
//   find <text>                                           prints the service found by its name or part of it
//   boot                                                  starts every automatic service (machine start)
//   shutdown                                              stops every running service and waits for them
// Verbs and switches are accepted in any case and with a trailing ".exe" ("taskkill.exe /f /im Envidor.exe").
// Returns the exit code: 0 success, 1 failure, 2 a command line that is not understood.
namespace qxs::service {

int runSvcCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

}  // namespace qxs::service
