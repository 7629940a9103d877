#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Another process changes a value to one of the same length, again and again, at once after each read: the
// file then keeps its size and often its modification time (file times advance in clock ticks), and every
// read must still see the latest value.
TEST(SettingsConcurrentWriters, AReaderSeesEveryChangeOfAnotherProcess) {
    const QString key = QStringLiteral("Software\\Qorv\\QxS\\Flags");
    const Registry machine(Hive::Machine);
    Registry(Hive::Machine).writeString(key, "Flag", "V0");
    ASSERT_EQ(machine.readString(key, "Flag"), "V0");

    int request[2], done[2];
    ASSERT_EQ(::pipe(request), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(request[1]);
        ::close(done[0]);
        Registry own(Hive::Machine);
        char digit = 0;
        int status = 0;
        while (status == 0 && ::read(request[0], &digit, 1) == 1) {
            try {
                own.writeString(key, "Flag", QStringLiteral("V") + QLatin1Char(digit));
            } catch (const SettingsError &) {
                status = 1;
            }
            if (::write(done[1], &digit, 1) != 1) status = 1;
        }
        ::_exit(status);
    }
    ::close(request[0]);
    ::close(done[1]);

    constexpr int kChanges = 300;
    int stale = 0;
    for (int i = 1; i <= kChanges && stale == 0; ++i) {
        const char digit = char('0' + i % 10);
        char answer = 0;
        ASSERT_EQ(::write(request[1], &digit, 1), 1);
        ASSERT_EQ(::read(done[0], &answer, 1), 1);
        const QString expected = QStringLiteral("V") + QLatin1Char(digit);
        const auto read = machine.readString(key, "Flag");
        if (read != expected) {
            ++stale;
            ADD_FAILURE() << "change " << i << ": read " << read.value_or("(none)").toStdString()
                          << ", written " << expected.toStdString();
        }
    }
    ::close(request[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace qxs::settings
