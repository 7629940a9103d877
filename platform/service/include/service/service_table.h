#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "settings/registry.h"

// The table of services (the service manager's database): one key per service under
// `SYSTEM\CurrentControlSet\Services` of the machine settings.
namespace qxs::service {

inline constexpr const char *kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

enum class StartType { Automatic = 2, Manual = 3, Disabled = 4 };

struct ServiceEntry {
    QString name;                                // the key's name as stored
    QString imagePath;                           // "ImagePath": absolute path of the program
    QString displayName;                         // "DisplayName"
    StartType startType = StartType::Automatic;  // "Start"
    QString description;                         // "Description"
    // An entry of an outside server (the web server) has no image path but the command lines that start and
    // stop it ("StartCommand", "StopCommand"), run without a shell.
    QString startCommand;
    QString stopCommand;

    bool isExternal() const { return imagePath.isEmpty(); }
};

class ServiceTable {
public:
    explicit ServiceTable(settings::Registry registry = settings::Registry(settings::Hive::Machine))
        : registry_(registry) {}

    // Writes the entry's values (an existing entry of that name is updated).
    void install(const ServiceEntry &entry);
    // False when there was no such entry.
    bool uninstall(const QString &name);
    void setDescription(const QString &name, const QString &description);

    // The entry of exactly that name (compared without case).
    std::optional<ServiceEntry> entry(const QString &name) const;
    // The entry of exactly that name or, failing that, the first entry in name order whose name contains it
    // (compared without case), as the installers look services up.
    std::optional<ServiceEntry> find(const QString &name) const;
    // The web server's entry: the first in name order whose name contains "APACHE".
    std::optional<ServiceEntry> webServer() const;

    QStringList names() const;
    std::vector<ServiceEntry> entries() const;

private:
    settings::Registry registry_;
};

}  // namespace qxs::service
