// SIGINT and SIGTERM stay the program's once a process has used the Firebird client library: the
// library's own handlers (which start a shutdown of the engine from a thread of the library's, racing
// the program's exit) are not left in place by the first attachment or creation of a database.
#include "db/connection.h"
#include "db/firebird.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using namespace qxs::db;

namespace {

std::atomic<int> g_stopsSeen{0};

void countStop(int) {
    g_stopsSeen.fetch_add(1);
}

using Handler = void (*)(int);

Handler handlerOf(int number) {
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

// Creates a database and attaches to it, as a program's first use of the library.
Connection firstAttachment(const qxs::testing::TempDir &dir) {
    createFirebirdDatabase(dir.file("sinais.fdb"));
    return Connection::open({"FIREBIRD", "", dir.file("sinais.fdb"), "SYSDBA", ""});
}

TEST(FirebirdStopSignals, AProgramsOwnHandlerAloneGetsThemAndTheEngineGoesOn) {
    struct sigaction own {}, before[2] {};
    own.sa_handler = countStop;
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, &before[0]);
    ::sigaction(SIGINT, &own, &before[1]);
    qxs::testing::TempDir dir;
    Connection db = firstAttachment(dir);

    EXPECT_EQ(handlerOf(SIGTERM), &countStop);
    EXPECT_EQ(handlerOf(SIGINT), &countStop);
    ::raise(SIGTERM);
    EXPECT_EQ(g_stopsSeen.load(), 1);
    EXPECT_EQ(db.query("select count(*) from RDB$DATABASE").rows.size(), 1u);

    ::sigaction(SIGTERM, &before[0], nullptr);
    ::sigaction(SIGINT, &before[1], nullptr);
}

TEST(FirebirdStopSignals, ADefaultActionStaysTheDefault) {
    ASSERT_EQ(handlerOf(SIGTERM), SIG_DFL);
    ASSERT_EQ(handlerOf(SIGINT), SIG_DFL);
    qxs::testing::TempDir dir;
    Connection db = firstAttachment(dir);

    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
}

}  // namespace
