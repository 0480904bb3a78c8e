/*
 * Checks that a registration answered with 200 is in the database afterwards, even when another
 * writer holds the lock, the database drops its connections or the server process is killed. Each
 * test causes the disturbance from outside the server, then compares the answers the clients got
 * with what can be read back. The first two use the fixture's server, while the kill test runs a
 * child process so that SIGKILL ends the server and not the test. Every acknowledged name is
 * collected as it is answered and looked up at the end, past the server.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/promoter_store.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

using DurableWrites = BackendTest;

INSTANTIATE_TEST_SUITE_P(Backends, DurableWrites, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(DurableWrites, AWriteLockHeldElsewhereIsAnsweredBusyWithARetryHint) {
    // Set before StartServer, so that the server comes up with this wait: a blocked write is
    // refused after about 100 ms, well before the client gives up.
    options_.writeLockWait = std::chrono::milliseconds(100);
    StartServer();
    // Another process holds the lock that registrations need (and lets reads through) until it lets go.
    auto other = OpenDatabase();
    other->BeginWrite();
    // On Postgres an open transaction alone blocks no other writer, so the table is locked by
    // name. EXCLUSIVE mode conflicts with the lock an INSERT takes but not with that of a plain
    // SELECT, which is why the board below can still be read.
    if (other->Kind() == Connection::Dialect::Postgres) other->Execute("LOCK TABLE users IN EXCLUSIVE MODE");

    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    const auto form = "application/x-www-form-urlencoded";
    const auto busy = client.Post("/API", "cid=10001&user_name=waiter", form);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503) << busy->body;
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    // The name was just refused and so is unknown, yet the board is answered: only the lock could
    // make this request fail.
    const auto board = client.Post("/API", "cid=30004&user_name=waiter", form);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200) << "reads go on while the lock is held";

    other->Execute("ROLLBACK");
    other.reset();
    // The same name again on purpose: had the refused registration been stored, this would be
    // answered 422 for a taken name.
    const auto retried = client.Post("/API", "cid=10001&user_name=waiter", form);
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->status, 200) << "the refused write left nothing behind";
}

TEST_P(DurableWrites, AServerThatDroppedEveryConnectionIsReachedAgainWithoutAFailedWrite) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "only a database server can drop the connections";
    const auto ana = AddContestant("ana", "g-ana");
    ASSERT_EQ(PostScore(ana, 1, 10).status, 200);
    // As a restart of the database does: every connection of the server ends under it.
    {
        auto db = OpenDatabase();
        // The query leaves out its own backend, or it would end the connection it runs on.
        Query drop = db->Prepare(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
            "pid <> pg_backend_pid()");
        // The function is called as the rows are produced, so the result is read to its end to
        // reach every backend.
        while (drop.NextRow()) {
        }
        // Ended for sure before the first request below (a backend ends shortly after it is told to).
        for (int wait = 0; wait < 10000; ++wait) {
            // Counted anew on each pass. The loop ends at zero, or gives up after 10000 passes of
            // at least 1 ms each.
            Query left = db->Prepare(
                "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
            if (left.NextRow() && left.Int(0) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The writes run again on a fresh connection; a read that met a dropped one (a score post reads its access
    // token first) is answered busy at worst, and a connection is fresh again at its next lease.
    std::vector<std::string> registered;
    int busy = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "after" + std::to_string(i);
        const Reply write = Post({{"cid", "10001"}, {"user_name", name}});
        EXPECT_EQ(write.status, 200) << name << ": " << write.body;
        // Only acknowledged names are looked up at the end, as nothing was promised for the
        // others.
        if (write.status == 200) registered.push_back(name);
        // The scores rise from 20 to 59, so a post that was answered 503 is made up for by a
        // later, higher one.
        const Reply score = PostScore(ana, 1, 20 + i);
        EXPECT_TRUE(score.status == 200 || score.status == 503) << i << ": " << score.status << " " << score.body;
        busy += score.status == 503 ? 1 : 0;
    }
    // At most once for each reading connection of the server (8).
    EXPECT_LE(busy, 8);
    // Nine attempts are one more than the eight reading connections: even if each of them were
    // still stale, one attempt would find a fresh one.
    Reply board;
    for (int attempt = 0; attempt < 9 && board.status != 200; ++attempt)
        board = Post({{"cid", "30004"}, {"user_name", "ana"}});
    // The best of game 1 is the last post, 20 + 39 = 59; the 10 posted before the drop is
    // replaced, not added.
    EXPECT_EQ(board.Json()["data"]["user_rank"]["game_score"], 59);
    auto db = OpenDatabase();
    for (const std::string& name : registered) {
        Query row = db->Prepare("SELECT 1 FROM users WHERE user_name = ?1");
        row.Bind(1, name);
        EXPECT_TRUE(row.NextRow()) << name;
    }
}

// A bare fixture: the test makes its own folder, options and database, because its server lives in
// a child process.
class DurableWritesUnderKill : public ::testing::TestWithParam<Backend> {};

INSTANTIATE_TEST_SUITE_P(Backends, DurableWritesUnderKill, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(DurableWritesUnderKill, EveryAcknowledgedWriteSurvivesAKillDuringGroupCommits) {
    TempFolder folder;
    ServerOptions options;
    options.settings.apiKey = std::string(64, 'k');
    options.settings.idTokenSecret = kIdTokenSecret;
    options.settings.workerThreads = 8;
    options.databaseFile = folder.Path() / "promoter.db";
    std::string skip;
    const std::string database = NewDatabase(GetParam(), folder, &skip);
    if (database.empty()) GTEST_SKIP() << skip;
    if (GetParam() == Backend::Postgres) options.databaseUrl = database;
    const SettableServerClock clock(engine::DateTime(2024, 10, 15, 12, 0), kUnixNoon);

    constexpr int kRounds = 3;
    constexpr int kClients = 8;
    constexpr int kAcknowledgedBeforeKill = 400;
    std::vector<std::string> acknowledged;
    for (int round = 0; round < kRounds; ++round) {
        int port = 0;
        // Each round starts a new server on the same database, so from the second round on it also
        // has to come up from what the last kill left. No client thread runs at this point, as
        // those of the round before are joined.
        const pid_t child = StartChildServer(options, clock, &port);
        ASSERT_GT(child, 0);
        ASSERT_GT(port, 0);
        std::mutex mutex;
        std::atomic<int> count{0};
        std::atomic<bool> killed{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(kClientTimeoutSeconds, 0);
                for (int i = 0; !killed; ++i) {
                    // For example r2c5n17: the name is unique over rounds, clients and attempts,
                    // so no registration is refused as taken.
                    const std::string name = "r" + std::to_string(round) + "c" + std::to_string(c) + "n" +
                                             std::to_string(i);
                    const auto reply = client.Post("/API", "cid=10001&user_name=" + name,
                                                   "application/x-www-form-urlencoded");
                    // Without an answer the write may or may not have been stored, so the name is
                    // not recorded. The kill comes just before the flag is set, so a client can
                    // fail a few times before it sees the flag and stops.
                    if (!reply) {
                        if (killed) return;
                        continue;
                    }
                    if (reply->status == 200) {
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(name);
                        ++count;
                    }
                }
            });
        }
        while (count < kAcknowledgedBeforeKill)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(child, SIGKILL);
        // Set only after the kill, so the clients are still writing when it strikes and commits
        // can be under way.
        killed = true;
        for (auto& t : clients)
            t.join();
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child ran until the signal and had not exited by itself earlier.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Opened after the last kill, with no server running, so names from all the rounds are checked
    // against the stored records alone.
    PromoterStore store(database, 1);
    std::size_t missing = 0;
    for (const std::string& name : acknowledged)
        if (!store.FindUser(name)) ++missing;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged registrations";
    // 3 * 400 = 1200 names at least, so the check above cannot pass for want of writes.
    EXPECT_GE(acknowledged.size(), static_cast<std::size_t>(kRounds * kAcknowledgedBeforeKill));
}

}  // namespace
}  // namespace vexor::server::testing
