// Writes `count` values named <prefix>0, <prefix>1, ... into a machine key, one write at a time, so that
// a test can run two of these at once against the same file.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "settings/registry.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: qxs_settings_writer <key path> <value prefix> <count>\n");
        return 2;
    }
    qxs::settings::Registry machine(qxs::settings::Hive::Machine);
    const int count = args[3].toInt();
    try {
        for (int i = 0; i < count; ++i) machine.writeInteger(args[1], args[2] + QString::number(i), i);
    } catch (const qxs::settings::SettingsError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
