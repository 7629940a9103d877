/*
 * Gives each test its own installed program and runs it and qxs-svc as real child processes,
 * returning their exit code and output. SetUp derives one name from the temporary folder and uses
 * it for both the service and the program file, so TearDown can find leftovers by that name. The
 * test service reports back through files in its folder, which events() reads.
 */
#include "service_fixture.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "service/process_list.h"
#include "service/service_control.h"

namespace qxs::service {
namespace {

// The exit code stays -1 when the program did not start or ran past 120 seconds, so it cannot pass
// for a result of 0, 1 or 2.
SvcRun runProgram(const QString &path, const QStringList &arguments) {
    QProcess process;
    process.start(path, arguments);
    SvcRun run;
    if (!process.waitForFinished(120000)) {
        // Read before kill(), which would replace the text with that of a crashed process.
        run.err = process.errorString();  // tells a program that did not start from one that hung
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The ASSERT macros need a void function and leave only this one; the caller goes on after a
// failure.
void installProgram(const QString &path) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_TEST_SERVICE), path)) << path.toStdString();
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), QFileInfo(path).absolutePath() + "/qxs-svc"));
}

}  // namespace

void ServiceFixture::SetUp() {
    // A folder ending in "aB3xYz" gives "QxsSvcaB3xYz".
    name_ = "QxsSvc" + QFileInfo(dir_.path()).fileName().right(6);
    image_ = dir_.file(name_);
    installProgram(image_);
}

void ServiceFixture::TearDown() {
    // Whatever the test left running: every process of the test's image name, and its restart scripts.
    for (const qint64 pid : processesByImage(name_)) signalProcess(pid, SIGKILL);
    // A script's process has the image name of its shell, so this pass searches the command lines
    // for the test's folder instead. The test program itself is left out.
    for (const ProcessInfo &process : listProcesses()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(dir_.path().toUtf8()) &&
            process.pid != ::getpid())
            signalProcess(process.pid, SIGKILL);
    }
}

// The copy keeps the file name name_, so copies in several folders share one image name and differ
// only in the service name.
QString ServiceFixture::addCopy(const QString &folder, const QString &serviceName) {
    QDir().mkpath(dir_.file(folder));
    const QString path = dir_.file(folder + "/" + name_);
    installProgram(path);
    dir_.write(folder + "/service-name", serviceName.toUtf8());
    return path;
}

SvcRun ServiceFixture::svc(const QStringList &arguments) const {
    return runProgram(QStringLiteral(QXS_SVC), arguments);
}

SvcRun ServiceFixture::program(const QString &path, const QStringList &arguments) const {
    return runProgram(path, arguments);
}

QStringList ServiceFixture::events() const {
    QFile log(dir_.file("events.log"));
    // No log yet means no events yet, which lets tests poll before the service has written any.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool ServiceFixture::eventually(const std::function<bool()> &condition) {
    return waitFor(condition, std::chrono::milliseconds(20000));
}

}  // namespace qxs::service
