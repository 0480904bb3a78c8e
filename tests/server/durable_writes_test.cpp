#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
    options_.writeLockWait = std::chrono::milliseconds(100);
    StartServer();
    // Another process holds the lock that registrations need (and lets reads through) until it lets go.
    auto other = OpenDatabase();
    other->BeginWrite();
    if (other->Kind() == Connection::Dialect::Postgres) other->Execute("LOCK TABLE users IN EXCLUSIVE MODE");

    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    const auto form = "application/x-www-form-urlencoded";
    const auto busy = client.Post("/API", "cid=10001&user_name=waiter", form);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503) << busy->body;
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    const auto board = client.Post("/API", "cid=30004&user_name=waiter", form);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200) << "reads go on while the lock is held";

    other->Execute("ROLLBACK");
    other.reset();
    const auto retried = client.Post("/API", "cid=10001&user_name=waiter", form);
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->status, 200) << "the refused write left nothing behind";
}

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
                    const std::string name = "r" + std::to_string(round) + "c" + std::to_string(c) + "n" +
                                             std::to_string(i);
                    const auto reply = client.Post("/API", "cid=10001&user_name=" + name,
                                                   "application/x-www-form-urlencoded");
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
        killed = true;
        for (auto& t : clients)
            t.join();
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    PromoterStore store(database, 1);
    std::size_t missing = 0;
    for (const std::string& name : acknowledged)
        if (!store.FindUser(name)) ++missing;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged registrations";
    EXPECT_GE(acknowledged.size(), static_cast<std::size_t>(kRounds * kAcknowledgedBeforeKill));
}

}  // namespace
}  // namespace vexor::server::testing
