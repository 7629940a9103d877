/*
 * Checks that the service commands can drive a server known only by the start and stop command
 * lines in its table entry. Each script appends a word to one shared log, so the log shows both
 * how many calls were made and in what order. The steps build on one another: each expectation
 * compares the whole log so far, and the last ones replace the entry and then remove it.
 */
#include <QFile>

#include "service/service_table.h"
#include "service_fixture.h"

namespace qxs::service {
namespace {

using WebServerEntry = ServiceFixture;

// The web server is an outside server: its entry carries the command lines that start and stop it (here
// small scripts that record their calls).
TEST_F(WebServerEntry, NetAndIisresetDriveItsCommands) {
    const QString log = dir_.file("web.log");
    dir_.write("web start.sh", "echo start >> '" + log.toUtf8() + "'\n");
    dir_.write("web-stop.sh", "echo stop >> '" + log.toUtf8() + "'\n");
    dir_.write("broken.sh", "exit 3\n");
    const QString web = "Apache2.4-" + name_;
    ServiceEntry entry;
    entry.name = web;
    entry.startType = StartType::Manual;
    // The script's name holds a space, so its path is quoted to reach /bin/sh as one argument.
    entry.startCommand = "/bin/sh \"" + dir_.file("web start.sh") + "\"";
    entry.stopCommand = "/bin/sh " + dir_.file("web-stop.sh");
    ServiceTable().install(entry);
    const auto calls = [&] {
        // A log that cannot be opened counts as no calls, as before the first script has run.
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };

    ASSERT_EQ(svc({"net", "start", web}).exitCode, 0);
    EXPECT_EQ(calls(), QStringList{"start"});
    EXPECT_TRUE(svc({"sc", "query", web}).out.contains("RUNNING"));
    ASSERT_EQ(svc({"net", "stop", web}).exitCode, 0);
    EXPECT_EQ(calls(), (QStringList{"start", "stop"}));
    EXPECT_TRUE(svc({"sc", "query", web}).out.contains("STOPPED"));

    ASSERT_EQ(svc({"iisreset.exe", "/start"}).exitCode, 0);
    ASSERT_EQ(svc({"iisreset", "/STOP"}).exitCode, 0);
    ASSERT_EQ(svc({"iisreset"}).exitCode, 0);  // a restart: the server is stopped, so only started
    EXPECT_EQ(calls(), (QStringList{"start", "stop", "start", "stop", "start"}));
    EXPECT_EQ(svc({"iisreset", "/reboot"}).exitCode, 2);

    entry.startCommand = "/bin/sh " + dir_.file("broken.sh");
    ServiceTable().install(entry);
    // The script's own exit code 3 is not passed on: the command answers 1 and gives its reason on
    // the error stream.
    const SvcRun failed = svc({"net", "start", web});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains("falhou")) << failed.err.toStdString();

    ServiceTable().uninstall(web);
    // With the entry gone there is no web server left to start, which has to be an error and not a
    // silent success.
    EXPECT_EQ(svc({"iisreset", "/start"}).exitCode, 1);
}

}  // namespace
}  // namespace qxs::service
