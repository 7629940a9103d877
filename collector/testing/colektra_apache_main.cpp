// qxs-colektra-apache: Colektra behind Apache httpd on 127.0.0.1 for a person to try (scripts/run-collector):
// starts httpd with a private configuration, prints the collector's URL and runs until SIGINT or SIGTERM.
//
//   qxs-colektra-apache --folder F --port P --colektra-dir D --snippet deploy/colektra.conf --module-dir M
//                       [--user U --group G] [--env NAME=VALUE]...
#include <signal.h>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "collector_testing/apache_host.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qxs::collector::testing::ApacheOptions options;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        if (name == "--folder")
            options.folder = value;
        else if (name == "--port")
            options.port = quint16(value.toUShort());
        else if (name == "--colektra-dir")
            options.colektraDir = value;
        else if (name == "--snippet")
            options.deploySnippet = value;
        else if (name == "--module-dir")
            options.fcgiEnvironment.insert("QXS_MODULE_DIR", value);
        else if (name == "--user")
            options.user = value;
        else if (name == "--group")
            options.group = value;
        else if (name == "--env")
            options.fcgiEnvironment.insert(value.section('=', 0, 0), value.section('=', 1));
    }
    if (options.folder.isEmpty() || options.port == 0 || options.colektraDir.isEmpty() ||
        options.deploySnippet.isEmpty()) {
        std::fprintf(stderr,
                     "usage: qxs-colektra-apache --folder F --port P --colektra-dir D --snippet S "
                     "--module-dir M [--user U --group G] [--env NAME=VALUE]...\n");
        return 2;
    }
    qxs::collector::testing::ApacheHost apache;
    QString error;
    if (!apache.start(options, &error)) {
        std::fprintf(stderr, "qxs-colektra-apache: %s\n", qPrintable(error));
        return 1;
    }
    // Blocked only now: httpd must not inherit the mask.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::printf("http://127.0.0.1:%u/QorvDms/Colektra.dll\n", options.port);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    apache.stop();
    return 0;
}
