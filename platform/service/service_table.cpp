/*
 * Stores services as registry keys, one subkey per service below the common services key, and
 * reads them back as ServiceEntry values. Lookups go through entry, which compares names without
 * regard to ASCII case and returns the stored spelling. The broader searches pick a stored name
 * first and then load it the same way.
 */
#include "service/service_table.h"

#include "rtl/text.h"

namespace qxs::service {
namespace {

const QString kImagePath = QStringLiteral("ImagePath");
const QString kDisplayName = QStringLiteral("DisplayName");
const QString kStart = QStringLiteral("Start");
const QString kType = QStringLiteral("Type");
const QString kDescription = QStringLiteral("Description");
const QString kStartCommand = QStringLiteral("StartCommand");
const QString kStopCommand = QStringLiteral("StopCommand");
constexpr qint32 kOwnProcess = 0x10;

QString keyOf(const QString &name) {
    return QLatin1String(kServicesKey) + QLatin1Char('\\') + name;
}

// Values other than 2 and 4 count as Manual. That includes 0, which a missing or non-numeric Start
// value becomes in entry, so a half-written key does not start on its own.
StartType startTypeOf(qint32 value) {
    switch (value) {
        case 2:
            return StartType::Automatic;
        case 4:
            return StartType::Disabled;
        default:
            return StartType::Manual;
    }
}

}  // namespace

// Empty optional fields are skipped, not cleared: installing over an existing service keeps its
// old image path, description or commands where the new entry has none. The display name falls
// back to the service name.
void ServiceTable::install(const ServiceEntry &entry) {
    const QString key = keyOf(entry.name);
    if (!entry.imagePath.isEmpty()) {
        registry_.writeString(key, kImagePath, entry.imagePath);
        registry_.writeInteger(key, kType, kOwnProcess);
    }
    registry_.writeString(key, kDisplayName, entry.displayName.isEmpty() ? entry.name : entry.displayName);
    registry_.writeInteger(key, kStart, static_cast<qint32>(entry.startType));
    if (!entry.description.isEmpty()) registry_.writeString(key, kDescription, entry.description);
    if (!entry.startCommand.isEmpty()) registry_.writeString(key, kStartCommand, entry.startCommand);
    if (!entry.stopCommand.isEmpty()) registry_.writeString(key, kStopCommand, entry.stopCommand);
}

// Looks the service up first so that the key is deleted under its stored spelling; an unknown or
// empty name gives false.
bool ServiceTable::uninstall(const QString &name) {
    const auto existing = entry(name);
    return existing && registry_.deleteKey(keyOf(existing->name));
}

void ServiceTable::setDescription(const QString &name, const QString &description) {
    registry_.writeString(keyOf(name), kDescription, description);
}

std::optional<ServiceEntry> ServiceTable::entry(const QString &name) const {
    if (name.isEmpty()) return std::nullopt;
    for (const QString &stored : names()) {
        if (!rtl::sameTextAscii(stored, name)) continue;
        const QString key = keyOf(stored);
        ServiceEntry found;
        found.name = stored;
        found.imagePath = registry_.readString(key, kImagePath, QString());
        found.displayName = registry_.readString(key, kDisplayName, stored);
        found.startType = startTypeOf(registry_.readString(key, kStart, QString()).toInt());
        found.description = registry_.readString(key, kDescription, QString());
        found.startCommand = registry_.readString(key, kStartCommand, QString());
        found.stopCommand = registry_.readString(key, kStopCommand, QString());
        return found;
    }
    return std::nullopt;
}

// An exact name wins over a partial one. Otherwise the first stored name containing the text is
// taken, in the registry's order: with "ApacheOld" listed before "Apache2", "apache" finds
// "ApacheOld".
std::optional<ServiceEntry> ServiceTable::find(const QString &name) const {
    if (auto exact = entry(name)) return exact;
    if (name.isEmpty()) return std::nullopt;
    const QString wanted = rtl::upperAscii(name);
    for (const QString &stored : names())
        if (rtl::upperAscii(stored).contains(wanted)) return entry(stored);
    return std::nullopt;
}

std::optional<ServiceEntry> ServiceTable::webServer() const {
    for (const QString &stored : names())
        if (rtl::upperAscii(stored).contains(QLatin1String("APACHE"))) return entry(stored);
    return std::nullopt;
}

QStringList ServiceTable::names() const {
    return registry_.subkeys(QLatin1String(kServicesKey));
}

// A name whose entry can no longer be read by the time it is looked up is left out.
std::vector<ServiceEntry> ServiceTable::entries() const {
    std::vector<ServiceEntry> all;
    for (const QString &stored : names())
        if (auto found = entry(stored)) all.push_back(std::move(*found));
    return all;
}

}  // namespace qxs::service
