/*
 * Takes a test service through install, start, pause, stop, kill and uninstall by running qxs-svc
 * and the service program. The results are read from what those processes leave behind: the
 * service table, the state and pid files, the event log and the process list. Marker files such as
 * slow-start and fail-stop change how the service behaves, so they are written before the command
 * they should affect and removed before a phase that should run normally. Commands that wait for
 * their result are checked directly, the others by polling with eventually().
 */
#include <QFile>
#include <QScopeGuard>

#include "service/process_list.h"
#include "service/service_control.h"
#include "service/service_table.h"
#include "service_fixture.h"

namespace qxs::service {
namespace {

using ServiceLifecycle = ServiceFixture;

// A missing file reads as empty, and toInt() makes 0 of that, so a poll on a counter file can
// begin before the service has created it.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One long sequence in which each phase needs the state left by the one before. The event log is
// never cleared, so the later comparisons cover everything since the install.
TEST_F(ServiceLifecycle, InstalledStartedQueriedStoppedKilledAndUninstalledThroughQxsSvc) {
    // Install: the program registers itself and then runs its after-install handler.
    const SvcRun installed = program(image_, {"/INSTALL"});
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    // The table is read in this process although the child wrote the entry, so the check covers
    // what was really stored.
    const auto entry = ServiceTable().entry(name_);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->imagePath, image_);
    EXPECT_EQ(entry->displayName, "Qorv - Serviço de Teste " + name_);
    EXPECT_EQ(entry->startType, StartType::Automatic);
    EXPECT_EQ(entry->description, "Serviço de teste.");
    EXPECT_EQ(events(), QStringList{"afterInstall"});

    // Found by a part of its key's name.
    const SvcRun found = svc({"find", name_.mid(3, 6).toLower()});
    // For "QxsSvcaB3xYz" the part asked for is "svcab3": it comes from the middle of the name and
    // in lower case, and the full name must come back.
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.out.trimmed(), name_);

    // net start returns only once the service runs (its start takes a second here).
    dir_.write("slow-start", "");
    // The .exe and the upper case verb are accepted too. The slow start is what makes an early
    // return visible: the state read right after it would not yet be Running.
    const SvcRun started = svc({"net.exe", "START", name_});
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    EXPECT_EQ(files().readState(), ServiceState::Running);
    const auto pid = files().readPid();
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(processInfo(*pid).has_value());
    EXPECT_TRUE(eventually([&] { return readAll(dir_.file("ticks")).toInt() >= 2; }));  // timers tick
    EXPECT_EQ(readAll(dir_.file("cwd")), dir_.path().toUtf8());  // the program's folder

    const SvcRun query = svc({"sc", "query", name_});
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_TRUE(query.out.contains("4  RUNNING")) << query.out.toStdString();
    EXPECT_TRUE(query.out.contains(QString::number(*pid)));
    // A start of a running service is refused with 1056, the Windows number for an instance
    // already running, and leaves no second "start" in the log.
    const SvcRun again = svc({"sc", "start", name_});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("1056")) << again.err.toStdString();

    // Pause and continue reach the handlers.
    ASSERT_EQ(svc({"sc", "pause", name_}).exitCode, 0);
    // The pause command may return before the service has changed its state. Without this wait the
    // second pause could still find it running and be accepted.
    EXPECT_TRUE(eventually([&] { return files().readState() == ServiceState::Paused; }));
    EXPECT_EQ(svc({"sc", "pause", name_}).exitCode, 1);  // not running: the request is not valid
    ASSERT_EQ(svc({"sc", "continue", name_}).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return files().readState() == ServiceState::Running; }));

    // net stop returns once the process has ended.
    const SvcRun stopped = svc({"net", "stop", name_});
    ASSERT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
    // No polling here: net stop has already waited, and a process still alive at this point would
    // mean that it returned too early. The pid was kept from before the stop because the pid file
    // is gone afterwards.
    EXPECT_FALSE(processInfo(*pid).has_value());
    EXPECT_EQ(files().readState(), ServiceState::Stopped);
    EXPECT_FALSE(files().readPid().has_value());
    // The refused second start and second pause have added nothing.
    EXPECT_EQ(events(), (QStringList{"afterInstall", "start", "pause", "continue", "stop"}));
    EXPECT_TRUE(svc({"net", "stop", name_}).err.contains("1062"));

    // sc start returns at once; taskkill /F returns once the process is gone and leaves stale files that do
    // not stop the next start, run at once as a restart script does.
    QFile::remove(dir_.file("slow-start"));
    ASSERT_EQ(svc({"sc", "start", name_}).exitCode, 0);
    ASSERT_TRUE(eventually([&] { return files().readState() == ServiceState::Running; }));
    const qint64 killed = *files().readPid();
    const SvcRun kill = svc({"taskkill.exe", "/F", "/IM", name_ + ".exe"});
    EXPECT_EQ(kill.exitCode, 0) << kill.err.toStdString();
    EXPECT_FALSE(processInfo(killed).has_value());
    EXPECT_EQ(files().readState(), ServiceState::Running);  // stale: nobody reported the stop
    EXPECT_EQ(files().readPid(), killed);
    // The query does not rely on the state file alone: the file still says Running, but the
    // process behind it has gone, so the answer is STOPPED.
    const SvcRun staleQuery = svc({"sc", "query", name_});
    EXPECT_TRUE(staleQuery.out.contains("1  STOPPED"))
        << staleQuery.out.toStdString() << staleQuery.err.toStdString();
    const SvcRun restarted = svc({"net", "start", name_});
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err.toStdString();
    // A new pid shows that the stale file was not taken for a running service.
    EXPECT_NE(files().readPid(), killed);
    ASSERT_EQ(svc({"sc", "stop", name_}).exitCode, 0);
    // sc stop does not wait for the end, so the test does before it deletes the entry.
    EXPECT_TRUE(eventually([&] { return files().readState() == ServiceState::Stopped; }));

    // Uninstall through qxs-svc; the program's own /uninstall then finds nothing.
    ASSERT_EQ(svc({"sc", "delete", name_}).exitCode, 0);
    EXPECT_FALSE(ServiceTable().entry(name_).has_value());
    EXPECT_TRUE(svc({"sc", "query", name_}).err.contains("1060"));
    // With the entry already deleted the program has nothing to remove: it exits with 1 and does
    // not run its after-uninstall handler.
    EXPECT_EQ(program(image_, {"/uninstall"}).exitCode, 1);
    // Switches work with a dash as well as a slash, and in any case. This install gives the next
    // uninstall an entry to remove, so that its handler runs and its event comes last.
    ASSERT_EQ(program(image_, {"-install"}).exitCode, 0);
    EXPECT_FALSE(events().contains("afterUninstall"));  // nothing was removed
    ASSERT_EQ(program(image_, {"/Uninstall"}).exitCode, 0);
    EXPECT_FALSE(ServiceTable().entry(name_).has_value());
    EXPECT_EQ(events().last(), "afterUninstall");
}

TEST_F(ServiceLifecycle, NotStartedIsReportedAndAFailingStopStillStops) {
    ASSERT_EQ(program(image_, {"/install"}).exitCode, 0);
    dir_.write("fail-start", "");
    // The service reaches its start handler and fails there; net start passes the failure on as
    // exit code 1, and the reason is kept in the service's output file.
    const SvcRun refused = svc({"net", "start", name_});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("não pôde ser iniciado")) << refused.err.toStdString();
    EXPECT_EQ(files().readState(), ServiceState::Stopped);
    EXPECT_TRUE(readAll(files().outputFile()).contains("não iniciado"));

    // A start that takes longer than the caller waits is reported as no answer in time.
    QFile::remove(dir_.file("fail-start"));
    dir_.write("slow-start", "");
    try {
        // Called directly because the wait can be chosen here: 100 ms against a start that takes
        // about a second.
        ServiceControl().startAndWait(name_, std::chrono::milliseconds(100));
        // ADD_FAILURE does not leave the test, so the service is still stopped below.
        ADD_FAILURE() << "the start did not time out";
    } catch (const ServiceError &error) {
        EXPECT_EQ(error.code(), ServiceErrorCode::NoResponse) << error.what();
    }
    // The time-out ends only the caller's wait. The service goes on starting, and the test lets it
    // finish before asking it to stop.
    ASSERT_TRUE(eventually([&] { return files().readState() == ServiceState::Running; }));
    ASSERT_EQ(svc({"net", "stop", name_}).exitCode, 0);
    QFile::remove(dir_.file("slow-start"));

    dir_.write("fail-stop", "");
    ASSERT_EQ(svc({"net", "start", name_}).exitCode, 0);
    const SvcRun stopped = svc({"net", "stop", name_});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
    EXPECT_EQ(files().readState(), ServiceState::Stopped);
    // The first "start" is the refused one and has no "stop". Then come the slow start with its
    // stop, and the last pair, where the stop handler fails but the service ends all the same.
    EXPECT_EQ(events(), (QStringList{"afterInstall", "start", "start", "stop", "start", "stop"}));
}

TEST_F(ServiceLifecycle, TaskkillEndsEveryCopyOfAnImage) {
    // Both copies have the same image name but serve as two services, so their state and pid files
    // are separate while a kill by image reaches both.
    const QString first = addCopy("first", name_ + "A");
    const QString second = addCopy("second", name_ + "B");
    for (const QString &path : {first, second}) ASSERT_EQ(program(path, {"/install"}).exitCode, 0);
    ASSERT_EQ(svc({"net", "start", name_ + "A"}).exitCode, 0);
    ASSERT_EQ(svc({"net", "start", name_ + "B"}).exitCode, 0);
    const std::vector<qint64> running = processesByImage(name_);
    ASSERT_EQ(running.size(), 2u);

    EXPECT_EQ(svc({"taskkill", "/PID", "12ab"}).exitCode, 1);
    // The name asked for ends in the real image name, so a comparison of endings would match by
    // mistake and end both services.
    EXPECT_EQ(svc({"taskkill", "/f", "/im", "NoSuchImage" + name_}).exitCode, 1);
    const SvcRun kill = svc({"taskkill", "/f", "/im", name_});
    EXPECT_EQ(kill.exitCode, 0) << kill.err.toStdString();
    EXPECT_TRUE(processesByImage(name_).empty());
    for (const QString &service : {name_ + "A", name_ + "B"})
        EXPECT_TRUE(svc({"sc", "query", service}).out.contains("STOPPED"));

    ASSERT_EQ(svc({"sc", "start", name_ + "A"}).exitCode, 0);
    ASSERT_TRUE(
        eventually([&] { return ServiceStateFiles(name_ + "A").readState() == ServiceState::Running; }));
    const qint64 pid = *ServiceStateFiles(name_ + "A").readPid();
    // By pid only the given process is meant; no image name is compared.
    EXPECT_EQ(svc({"taskkill", "/F", "/PID", QString::number(pid)}).exitCode, 0);
    EXPECT_FALSE(processInfo(pid).has_value());
}

TEST_F(ServiceLifecycle, ASecondCopyStartedByHandDoesNotTakeOver) {
    ASSERT_EQ(program(image_, {"/install"}).exitCode, 0);
    ASSERT_EQ(svc({"net", "start", name_}).exitCode, 0);
    const auto pid = files().readPid();
    // Without arguments the program tries to serve. It must notice the running instance before
    // writing its files: a pid of its own there would leave the first process out of reach of net
    // stop.
    const SvcRun second = program(image_, {});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("já está em execução"));
    EXPECT_EQ(files().readPid(), pid);
    EXPECT_EQ(files().readState(), ServiceState::Running);
    ASSERT_EQ(svc({"net", "stop", name_}).exitCode, 0);
}

// Exit code 2 means that the command line was not understood, because the verb is unknown or a
// part is missing. Code 1 is for a command that was understood but failed, like the search at the
// end.
TEST_F(ServiceLifecycle, CommandLinesThatAreNotUnderstood) {
    EXPECT_EQ(svc({}).exitCode, 2);
    EXPECT_EQ(svc({"format", "c:"}).exitCode, 2);
    EXPECT_EQ(svc({"sc", "start"}).exitCode, 2);
    EXPECT_EQ(svc({"sc", "frobnicate", name_}).exitCode, 2);
    EXPECT_EQ(svc({"taskkill", "/F"}).exitCode, 2);
    EXPECT_EQ(svc({"regsvr32.exe", "/s", "/opt/qorv/midas.dll"}).exitCode, 0);
    EXPECT_TRUE(svc({"net", "start", "NoSuchService" + name_}).err.contains("1060"));
    EXPECT_EQ(svc({"find", "NoSuchService" + name_}).exitCode, 1);
}

}  // namespace
}  // namespace qxs::service

namespace qxs::service {
namespace {

// The machine start runs "qxs-svc boot" and its shutdown "qxs-svc shutdown" (deploy/qorv-services.service).
TEST_F(ServiceLifecycle, BootStartsTheAutomaticServicesAndShutdownStopsThem) {
    // A settings and state root of this test's own, so that only its services are in the table.
    const QByteArray settingsRoot = qgetenv("QXS_SETTINGS_ROOT"), stateRoot = qgetenv("QXS_STATE_ROOT");
    // Child processes inherit these variables, so the programs run below and the table read here
    // use the same roots. They must be set before the first install.
    qputenv("QXS_SETTINGS_ROOT", dir_.file("settings").toUtf8());
    qputenv("QXS_STATE_ROOT", dir_.file("state").toUtf8());
    // A failed ASSERT returns early; the guard puts the roots back on that way out too, so later
    // tests do not work in this test's folder.
    const auto restore = qScopeGuard([&] {
        qputenv("QXS_SETTINGS_ROOT", settingsRoot);
        qputenv("QXS_STATE_ROOT", stateRoot);
    });

    const QString automatic = name_ + "Auto", manual = name_ + "Manual";
    ASSERT_EQ(program(addCopy("auto", automatic), {"/install"}).exitCode, 0);
    ASSERT_EQ(program(addCopy("manual", manual), {"/install"}).exitCode, 0);
    ServiceTable table;
    // /install registers a service as Automatic, so the start type is changed afterwards.
    // Installing an entry under an existing name replaces it.
    ServiceEntry manualEntry = *table.entry(manual);
    manualEntry.startType = StartType::Manual;
    table.install(manualEntry);

    const SvcRun boot = svc({"boot"});
    EXPECT_EQ(boot.exitCode, 0) << boot.err.toStdString();
    ASSERT_TRUE(
        eventually([&] { return ServiceStateFiles(automatic).readState() == ServiceState::Running; }));
    // Asked once the automatic service runs, so a boot that also started this one would have had
    // time to show it.
    EXPECT_TRUE(svc({"sc", "query", manual}).out.contains("STOPPED"));
    EXPECT_EQ(svc({"boot"}).exitCode, 0);  // a second boot leaves the running service alone
    // Both copies share the image name, so one process means that the automatic service was not
    // started twice and the manual one not at all.
    EXPECT_EQ(processesByImage(name_).size(), 1u);

    // Taken before the shutdown, since a stopped service has no pid file to read.
    const qint64 pid = *ServiceStateFiles(automatic).readPid();
    const SvcRun shutdown = svc({"shutdown"});
    EXPECT_EQ(shutdown.exitCode, 0) << shutdown.err.toStdString();
    EXPECT_FALSE(processInfo(pid).has_value());
    EXPECT_EQ(ServiceStateFiles(automatic).readState(), ServiceState::Stopped);
}

}  // namespace
}  // namespace qxs::service
