// qxs-svc: the service-control command that restart scripts and installers call (see svc_command.h).
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "service/svc_command.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = qxs::service::runSvcCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
