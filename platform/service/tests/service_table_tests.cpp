/*
 * Checks how services are stored in and found through the machine settings, and how their states
 * and pids are kept in files. Entries are written through ServiceTable and read back through it or
 * directly from the registry key. The table tests work on the same machine settings, so each
 * removes its entries at the end: one left behind could answer a later search by part of a name or
 * for the web server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "service/service_state.h"
#include "service/service_table.h"

namespace qxs::service {
namespace {

// The start type is left at its default, which the install test reads back as Automatic.
ServiceEntry program(const QString &name, const QString &image) {
    ServiceEntry entry;
    entry.name = name;
    entry.imagePath = image;
    entry.displayName = "Qorv - " + name;
    return entry;
}

TEST(ServiceTable, InstallWritesTheServiceKey) {
    ServiceTable table;
    ServiceEntry envidor = program("USrvQxS", "/opt/qorv/Envidor");
    envidor.displayName = "Qorv - Serviço de Integração Tremaut";
    table.install(envidor);
    // The description is added to the existing entry in a second step, and the name is matched
    // without regard to case.
    table.setDescription("usrvqxs",
                         "Permite a seleção, formatação e envio de informações aos Serviços Tremaut.");

    // Reads the raw values as another reader of the key would see them; the default start type is
    // stored as 2.
    const settings::Registry machine(settings::Hive::Machine);
    const QString key = "SYSTEM\\CurrentControlSet\\Services\\USrvQxS";
    EXPECT_EQ(machine.readString(key, "ImagePath"), "/opt/qorv/Envidor");
    EXPECT_EQ(machine.readString(key, "DisplayName"), "Qorv - Serviço de Integração Tremaut");
    EXPECT_EQ(machine.readInteger(key, "Start"), 2);
    EXPECT_EQ(machine.readInteger(key, "Type"), 0x10);

    const auto found = table.entry("USRVQXS");
    ASSERT_TRUE(found.has_value());
    // The name comes back as it was installed, not as it was asked for.
    EXPECT_EQ(found->name, "USrvQxS");
    EXPECT_EQ(found->startType, StartType::Automatic);
    EXPECT_EQ(found->description,
              "Permite a seleção, formatação e envio de informações aos Serviços Tremaut.");
    EXPECT_FALSE(found->isExternal());

    EXPECT_TRUE(table.uninstall("usrvqxs"));
    EXPECT_FALSE(table.entry("USrvQxS").has_value());
    // False tells the caller that there was nothing left to remove.
    EXPECT_FALSE(table.uninstall("USrvQxS"));
}

TEST(ServiceTable, FindsAServiceByItsNameOrAPartOfIt) {
    ServiceTable table;
    // Installed out of name order on purpose: "UEscutorX" comes before "UEscutor", and the results
    // below must follow the rules of the search, not the order of installing.
    for (const char *name : {"UEscutorX", "Apache2.4", "MestrioService", "UEscutor", "apache_httpd"})
        table.install(program(name, "/opt/qorv/x"));
    // A null in found stands for no match. In the "apache" case both names fit, and '2' sorts
    // before '_', so "Apache2.4" is the first.
    const struct {
        const char *asked;
        const char *found;
    } cases[] = {
        {"UEscutor", "UEscutor"},       // the exact name wins over an earlier key containing it
        {"uescutor", "UEscutor"},       //
        {"Mestrio", "MestrioService"},  // the first key whose name contains it
        {"SERVICE", "MestrioService"},  //
        {"apache", "Apache2.4"},        // name order: "Apache2.4" before "apache_httpd"
        {"Probador3Camadas", nullptr},  //
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const auto found = table.find(QString::fromUtf8(c.asked));
        // The fallback to an empty QString keeps a missing entry from being dereferenced; it shows
        // up as a mismatch and the remaining cases still run.
        if (c.found)
            EXPECT_EQ(found ? found->name : QString(), c.found) << c.asked;
        else
            EXPECT_FALSE(found.has_value()) << c.asked;
    }
    // entry() wants the whole name, while find() above turns the same "Mestrio" into
    // "MestrioService".
    EXPECT_FALSE(table.entry("Mestrio").has_value());
    EXPECT_EQ(table.webServer()->name, "Apache2.4");
    // Emptying the table proves that webServer() has no built-in answer, and leaves nothing for
    // the tests that follow.
    for (const QString &name : table.names()) table.uninstall(name);
    EXPECT_FALSE(table.webServer().has_value());
}

TEST(ServiceTable, OutsideServerEntriesCarryTheirCommands) {
    ServiceTable table;
    // Such an entry has no program of its own; the two commands take the place of the image path
    // and make it external.
    ServiceEntry web;
    web.name = "Apache2";
    web.startType = StartType::Manual;
    web.startCommand = "/usr/sbin/apache2ctl start";
    web.stopCommand = "/usr/sbin/apache2ctl stop";
    table.install(web);
    const auto found = table.entry("apache2");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isExternal());
    EXPECT_EQ(found->startType, StartType::Manual);
    // No display name was set, so the service name stands in for it.
    EXPECT_EQ(found->displayName, "Apache2");
    EXPECT_EQ(found->startCommand, "/usr/sbin/apache2ctl start");
    EXPECT_EQ(found->stopCommand, "/usr/sbin/apache2ctl stop");
    table.uninstall("Apache2");
}

TEST(ServiceState, StatesReadBackAndFilesIgnoreCase) {
    // The states are numbered 1 to 7 without gaps; each must survive the way to its name and back.
    for (int value = 1; value <= 7; ++value) {
        const auto state = static_cast<ServiceState>(value);
        EXPECT_EQ(parseState(stateName(state)), state);
    }
    // State names must match in case, unlike service names.
    EXPECT_FALSE(parseState("running").has_value());
    EXPECT_EQ(stateName(ServiceState::StartPending), "START_PENDING");

    const ServiceStateFiles files("UnitStateSvc");
    // The service name is put in lower case for the file name, so every spelling of it leads to
    // the same files even where file names are case-sensitive.
    EXPECT_EQ(files.pidFile(), stateFolder() + "/unitstatesvc.pid");
    EXPECT_EQ(ServiceStateFiles("UNITSTATESVC").statusFile(), files.statusFile());
    EXPECT_FALSE(files.readPid().has_value());
    ASSERT_TRUE(files.writePid(4120));
    ASSERT_TRUE(files.writeState(ServiceState::Paused));
    EXPECT_EQ(files.readPid(), 4120);
    EXPECT_EQ(files.readState(), ServiceState::Paused);
    files.removePid();
    EXPECT_FALSE(files.readPid().has_value());
}

}  // namespace
}  // namespace qxs::service

namespace qxs::service {
namespace {

// The web server's entry shipped in deploy/ is read as the table's web server.
TEST(ServiceTable, ReadsTheShippedWebServerEntry) {
    const settings::Registry machine(settings::Hive::Machine);
    const QString file = machine.filePath(kServicesKey);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QFile::copy does not overwrite, so a file left by earlier tests has to go first.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_DEPLOY_DIR "/apache-service-entry.ini"), file));
    // A copy takes over the permissions of its source, which may be read-only.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto web = ServiceTable().webServer();
    ASSERT_TRUE(web.has_value());
    EXPECT_EQ(web->name, "Apache2");
    EXPECT_TRUE(web->isExternal());
    EXPECT_EQ(web->startType, StartType::Manual);
    EXPECT_EQ(web->startCommand, "/bin/systemctl start apache2.service");
    EXPECT_EQ(web->stopCommand, "/bin/systemctl stop apache2.service");
    // Takes the shipped entry out again, since it would count as the web server in other tests.
    QFile::remove(file);
}

}  // namespace
}  // namespace qxs::service
