/*
 * Checks the text rules for image names and pids with tables of inputs and expected results, and
 * the pause that tests can replace. No process is started and no real waiting takes place.
 */
#include <gtest/gtest.h>

#include "service/pause.h"
#include "service/process_list.h"

namespace qxs::service {
namespace {

TEST(ProcessNames, ImageNamesCompareLikeWindows) {
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"Envidor.exe", "Envidor", true},      {"ENVIDOR.EXE", "envidor", true},
        {"Mestrio.exe", "MESTRIO.EXE", true},  {"RELATORIOSSERVERAPP.EXE", "RelatoriosServerApp", true},
        {"Envidor", "Envidor2", false},        {".exe", ".EXE", true},
        {"Envidor.exe.exe", "Envidor", false}, {"explorer.exe", "Explorer.Exe", true},
    };
    // One trailing .exe is ignored in either case: "Envidor.exe.exe" still keeps "Envidor.exe" and
    // so differs from "Envidor".
    for (const auto &c : cases) EXPECT_EQ(sameImageName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ProcessNames, PidsMustBeNumbers) {
    const struct {
        const char *text;
        std::optional<qint64> pid;
    } cases[] = {
        {"4120", 4120},
        {" 4120\r\n", 4120},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"1; rm -rf /", std::nullopt},
        {"+5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // Space around the number is accepted, as in a line read from a file, but a sign or any other
    // character is not. The 20-digit number exceeds the 19 digits of the largest qint64 and must
    // give no pid rather than a wrapped one.
    for (const auto &c : cases) EXPECT_EQ(parsePid(QString::fromUtf8(c.text)), c.pid) << c.text;
}

TEST(Pauses, TestsReplaceThePause) {
    std::vector<std::chrono::milliseconds> asked;
    {
        // Records the durations instead of sleeping 105 seconds. The list is declared outside the
        // block because the lambda refers to it and it is read after the replacement has ended.
        ScopedPause fake([&](std::chrono::milliseconds duration) { asked.push_back(duration); });
        pause(std::chrono::milliseconds(100000));
        pause(std::chrono::milliseconds(5000));
    }
    EXPECT_EQ(asked, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100000),
                                                             std::chrono::milliseconds(5000)}));
    EXPECT_FALSE(stopRequested());
}

}  // namespace
}  // namespace qxs::service
