#include <sys/stat.h>

#include <QFile>

#include "service/process_list.h"
#include "service_fixture.h"

namespace qxs::service {
namespace {

using RestartScript = ServiceFixture;

// The service writes its restart script and runs it; the script stops the service that started it, kills
// what is left of it and starts it again, so it must outlive that service.
TEST_F(RestartScript, RestartsTheServiceAfterTheServiceStoppedItself) {
    ASSERT_EQ(program(image_, {"/install"}).exitCode, 0);
    dir_.write("restart-request", "");
    ASSERT_EQ(svc({"net", "start", name_}).exitCode, 0);
    const auto first = files().readPid();
    ASSERT_TRUE(first.has_value());

    ASSERT_TRUE(eventually([&] {
        return events() == QStringList{"afterInstall", "start", "restart-script", "stop", "start"} &&
               files().readState() == ServiceState::Running && files().readPid() != first;
    })) << events().join(",").toStdString();
    EXPECT_FALSE(processInfo(*first).has_value());
    EXPECT_TRUE(processInfo(*files().readPid()).has_value());

    const QString script = dir_.file("TestRestart.sh");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    QFile text(script);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "#!/bin/sh\n'" + dir_.file("qxs-svc").toUtf8() + "' 'sc' 'stop' '" +
                                  name_.toUtf8() + "'\nsleep 1\n'" + dir_.file("qxs-svc").toUtf8() +
                                  "' 'taskkill.exe' '/F' '/IM' '" + name_.toUtf8() + ".exe'\nsleep 1\n'" +
                                  dir_.file("qxs-svc").toUtf8() + "' 'sc' 'start' '" + name_.toUtf8() +
                                  "'\n");
    ASSERT_EQ(svc({"net", "stop", name_}).exitCode, 0);
}

}  // namespace
}  // namespace qxs::service
