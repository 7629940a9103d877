// A small service built on the framework, for the tests. It lives in a folder of its own; files in that
// folder steer it: "service-name" (its service name; default: the program's file name), "fail-start"
// (start reports "not started"), "slow-start" (the start takes a second), "fail-stop" (the stop handler
// throws), "restart-request" (shortly after starting it writes and runs a restart script, as the services
// do when they restart themselves). It appends what happens to "events.log" and counts timer ticks in
// "ticks".
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

#include "service/pause.h"
#include "service/service_app.h"
#include "service/shell_script.h"

namespace {

using namespace qxs::service;

QString inFolder(const QString &name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

bool present(const char *name) {
    return QFileInfo::exists(inFolder(QString::fromLatin1(name)));
}

void record(const QByteArray &event) {
    QFile log(inFolder("events.log"));
    if (log.open(QIODevice::Append)) log.write(event + '\n');
}

QString serviceName() {
    QFile file(inFolder("service-name"));
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll()).trimmed();
    return QCoreApplication::applicationName();
}

class TestService : public Service {
public:
    explicit TestService(const QString &name) : name_(name) {
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            QFile ticks(inFolder("ticks"));
            if (ticks.open(QIODevice::WriteOnly)) ticks.write(QByteArray::number(++ticks_));
        });
    }

    bool start() override {
        record("start");
        QFile cwd(inFolder("cwd"));
        if (cwd.open(QIODevice::WriteOnly)) cwd.write(QDir::currentPath().toUtf8());
        if (present("fail-start")) return false;
        if (present("slow-start")) qxs::service::pause(std::chrono::milliseconds(1000));
        if (present("restart-request")) QTimer::singleShot(200, [this] { restartThroughScript(); });
        ticker_.start(100);
        return true;
    }
    void stop() override {
        record("stop");
        ticker_.stop();
        if (present("fail-stop")) throw std::runtime_error("the stop handler failed");
    }
    void pause() override { record("pause"); }
    void resume() override { record("continue"); }
    void afterInstall() override {
        record("afterInstall");
        ServiceTable().setDescription(name_, QStringLiteral("Serviço de teste."));
    }
    void afterUninstall() override { record("afterUninstall"); }

private:
    void restartThroughScript() {
        QFile::remove(inFolder("restart-request"));
        ShellScript script;
        script.svc({"sc", "stop", name_})
            .pause(1)
            .svc({"taskkill.exe", "/F", "/IM", QCoreApplication::applicationName() + ".exe"})
            .pause(1)
            .svc({"sc", "start", name_});
        const QString path = scriptPath(inFolder("TestRestart.bat"));
        if (writeScript(path, script) && runScriptDetached(path)) record("restart-script");
    }

    QString name_;
    QTimer ticker_;
    int ticks_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString name = serviceName();
    TestService service(name);
    return runService({name, "Qorv - Serviço de Teste " + name, {}, StartType::Automatic}, service);
}
