#include <gtest/gtest.h>

#include <QProcess>

#include "settings/registry.h"

namespace qxs::settings {
namespace {

// Two processes write different values into the same key (the same file) at the same time; every value
// of both must be there afterwards.
TEST(SettingsConcurrentWriters, TwoProcessesKeepEachOthersValues) {
    const QString key = QStringLiteral("Software\\Qorv\\QxS\\Concurrent");
    constexpr int kValuesEach = 40;
    QProcess first, second;
    first.start(QStringLiteral(QXS_SETTINGS_WRITER), {key, "First", QString::number(kValuesEach)});
    second.start(QStringLiteral(QXS_SETTINGS_WRITER), {key, "Second", QString::number(kValuesEach)});
    ASSERT_TRUE(first.waitForFinished(60000)) << "first writer did not finish";
    ASSERT_TRUE(second.waitForFinished(60000)) << "second writer did not finish";
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const Registry machine(Hive::Machine);
    EXPECT_EQ(machine.valueNames(key).size(), 2 * kValuesEach);
    for (int i = 0; i < kValuesEach; ++i) {
        EXPECT_EQ(machine.readInteger(key, "First" + QString::number(i)), i);
        EXPECT_EQ(machine.readInteger(key, "Second" + QString::number(i)), i);
    }
}

}  // namespace
}  // namespace qxs::settings
