/*
 * Lays the machine's stored values over the Brazilian format settings and makes the result the
 * process's own. All values are read into a local copy first, so an exception from any of them
 * comes before the shared settings are touched. The applying function turns that exception into a
 * text for its caller.
 */
#include "settings/format_settings_key.h"

#include "settings/registry.h"

namespace qxs::settings {

namespace {

void readSeparator(const Registry &registry, const QString &name, QChar &target) {
    const std::optional<QString> value = registry.readString(kFormatSettingsKey, name);
    if (!value) return;
    // An empty text is refused as well, and so is a symbol that takes two UTF-16 units, since
    // size() counts units.
    if (value->size() != 1)
        throw SettingsError(
            (name + QStringLiteral(" de ") + kFormatSettingsKey + QStringLiteral(" deve ter um só caractere"))
                .toStdString());
    target = value->at(0);
}

// Patterns are taken as stored, with no check of their content; an empty one replaces the default,
// and only a missing one keeps it.
void readPattern(const Registry &registry, const QString &name, QString &target) {
    if (const std::optional<QString> value = registry.readString(kFormatSettingsKey, name)) target = *value;
}

}  // namespace

rtl::FormatSettings formatSettingsFromMachine() {
    rtl::FormatSettings settings = rtl::brazilianFormatSettings();
    const Registry registry(Hive::Machine);
    readSeparator(registry, QStringLiteral("DateSeparator"), settings.dateSeparator);
    readSeparator(registry, QStringLiteral("TimeSeparator"), settings.timeSeparator);
    readSeparator(registry, QStringLiteral("DecimalSeparator"), settings.decimalSeparator);
    readSeparator(registry, QStringLiteral("ThousandSeparator"), settings.thousandSeparator);
    readPattern(registry, QStringLiteral("ShortDateFormat"), settings.shortDateFormat);
    readPattern(registry, QStringLiteral("LongDateFormat"), settings.longDateFormat);
    readPattern(registry, QStringLiteral("ShortTimeFormat"), settings.shortTimeFormat);
    readPattern(registry, QStringLiteral("LongTimeFormat"), settings.longTimeFormat);
    // readInteger already throws for text that is not a whole number, so only the range is left to
    // check here.
    if (const std::optional<qint32> window =
            registry.readInteger(kFormatSettingsKey, QStringLiteral("TwoDigitYearCenturyWindow"))) {
        // Both ends are allowed: 0 and 99 pass, -1 and 100 throw.
        if (*window < 0 || *window > 99)
            throw SettingsError((QStringLiteral("TwoDigitYearCenturyWindow de ") + kFormatSettingsKey +
                                 QStringLiteral(" deve estar entre 0 e 99"))
                                    .toStdString());
        settings.twoDigitYearCenturyWindow = *window;
    }
    return settings;
}

QString applyMachineFormatSettings() {
    try {
        rtl::setFormatSettings(formatSettingsFromMachine());
        return {};
    } catch (const SettingsError &e) {
        // The reason may also come from the registry itself, such as a settings file this user may
        // not read. Its text was stored as UTF-8 and is read back as UTF-8, so accents survive.
        return QString::fromStdString(e.what());
    }
}

}  // namespace qxs::settings
