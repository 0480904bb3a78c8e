#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/database.h"
#include "server/group_commit.h"
#include "server/promoter_server.h"
#include "server/store_database.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

TEST(StoreLocation, UrlsAreToldFromFilesAndShownWithoutTheirPassword) {
    struct Case {
        const char* location;
        bool postgres;
        const char* shown;
    };
    const Case cases[] = {
        {"promoter.db", false, "promoter.db"},
        {"/var/lib/postgresql://odd/name.db", false, "/var/lib/postgresql://odd/name.db"},
        {"postgresql://vexor@db.example/records", true, "postgresql://vexor@db.example/records"},
        {"postgresql://vexor:s3cret@db.example:5432/records", true, "postgresql://vexor:***@db.example:5432/records"},
        {"postgres://vexor:s3cret@/records?host=/run/pg", true, "postgres://vexor:***@/records?host=/run/pg"},
        {"postgresql:///records?user=vexor&password=s3cret&sslmode=require", true,
         "postgresql:///records?user=vexor&password=***&sslmode=require"},
        {"postgresql:///records?password=s3cret", true, "postgresql:///records?password=***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPostgresLocation(c.location), c.postgres) << c.location;
        EXPECT_EQ(DisplayedLocation(c.location), c.shown) << c.location;
    }
}

TEST(StoreLocation, AnUnreachableDatabaseRefusesTheServerWithoutShowingThePassword) {
    TempFolder folder;
    ServerOptions options;
    options.settings.idTokenSecret = kIdTokenSecret;
    // No server listens in an empty folder.
    options.databaseUrl = "postgresql://vexor:s3cret@/records?host=" + folder.Path().string() + "&port=5999";
    const SettableServerClock clock(engine::DateTime(2024, 10, 15, 12, 0), kUnixNoon);
    try {
        PromoterServer server(options, clock, nullptr);
        FAIL() << "the server started without its database";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot connect to the database postgresql://vexor:***@/records"), std::string::npos)
            << what;
        EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
    }
}

TEST(GroupCommit, AWriteThatThrowsIsUndoneAloneAndTheOthersOfItsBatchAreKept) {
    TempFolder folder;
    constexpr const char* kMigrations[] = {"CREATE TABLE written (n INTEGER PRIMARY KEY)"};
    const auto db = OpenStoreDatabase((folder.Path() / "writes.db").string(), 1, std::chrono::milliseconds(2000),
                                      StoreSchema{kMigrations, {}});
    // Many writers at once, so that failing and succeeding writes share batches (whichever way they are batched,
    // the outcome is the same).
    constexpr int kThreads = 16, kWritesEach = 25;
    auto fails = [](int n) { return n % 7 == 3; };
    std::atomic<int> rethrown{0}, wrongly{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                const int n = t * kWritesEach + i;
                try {
                    db->Write([&](Connection& c) {
                        c.Prepare("INSERT INTO written (n) VALUES (?1)").Bind(1, n).Run();
                        if (fails(n)) throw std::runtime_error("refused");
                    });
                    if (fails(n)) ++wrongly;
                } catch (const std::runtime_error& e) {
                    if (fails(n) && std::string(e.what()) == "refused") {
                        ++rethrown;
                    } else {
                        ++wrongly;
                    }
                }
            }
        });
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(wrongly.load(), 0);
    int expectedFailures = 0;
    auto lease = db->Borrow();
    for (int n = 0; n < kThreads * kWritesEach; ++n) {
        expectedFailures += fails(n) ? 1 : 0;
        Query row = lease->Prepare("SELECT 1 FROM written WHERE n = ?1");
        row.Bind(1, n);
        EXPECT_EQ(row.NextRow(), !fails(n)) << n;
    }
    EXPECT_EQ(rethrown.load(), expectedFailures);
}

TEST(GroupCommit, QueuedWritesAreToldInOrderOnceDurableAndTheRestWhenTheDatabaseCloses) {
    TempFolder folder;
    const auto file = (folder.Path() / "queued.db").string();
    constexpr const char* kMigrations[] = {"CREATE TABLE written (n INTEGER PRIMARY KEY)"};
    auto db = OpenStoreDatabase(file, 1, std::chrono::milliseconds(2000), StoreSchema{kMigrations, {}});
    // Another connection, so that a write told as done is seen committed, not only within the writer.
    const auto reader = OpenStoreDatabase(file, 1, std::chrono::milliseconds(2000), StoreSchema{kMigrations, {}});
    constexpr int kWrites = 200;
    auto fails = [](int n) { return n % 9 == 4; };
    std::mutex mutex;
    std::vector<int> told;
    std::vector<std::string> faults;
    for (int n = 0; n < kWrites; ++n) {
        db->Submit(
            [n, fails](Connection& c) {
                c.Prepare("INSERT INTO written (n) VALUES (?1)").Bind(1, n).Run();
                if (fails(n)) throw std::runtime_error("refused");
            },
            [&, n](std::exception_ptr failure) {
                std::string fault;
                if (failure) {
                    try {
                        std::rethrow_exception(failure);
                    } catch (const std::exception& e) {
                        fault = e.what();
                    }
                } else {
                    Query row = reader->Borrow()->Prepare("SELECT 1 FROM written WHERE n = ?1");
                    row.Bind(1, n);
                    if (!row.NextRow()) fault = "not committed";
                }
                std::lock_guard lock(mutex);
                told.push_back(n);
                faults.push_back(fault);
            });
    }
    // Closing finishes what is queued and tells every caller.
    db.reset();
    ASSERT_EQ(told.size(), static_cast<std::size_t>(kWrites));
    for (int n = 0; n < kWrites; ++n) {
        EXPECT_EQ(told[static_cast<std::size_t>(n)], n);
        EXPECT_EQ(faults[static_cast<std::size_t>(n)], fails(n) ? "refused" : "") << n;
    }
}

TEST(GroupCommit, AWriteThatClashedWithAnotherTransactionRunsAgainLaterUntilItsAttemptsAreSpent) {
    TempFolder folder;
    const auto file = folder.Path() / "clashes.db";
    {
        SqliteConnection setup(file);
        setup.Execute("CREATE TABLE written (n INTEGER PRIMARY KEY)");
    }
    constexpr int kWrites = 60, kAlwaysClashing = 7;
    // Write n clashes on its first n % 4 runs (kAlwaysClashing on every run), as a write does that waited for the
    // locks of another process's batch.
    std::array<std::atomic<int>, kWrites> clashes{};
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> told;
    {
        GroupCommitter committer(std::make_unique<SqliteConnection>(file));
        for (int n = 0; n < kWrites; ++n) {
            committer.Submit(
                [n, &clashes](Connection& c) {
                    c.Prepare("INSERT INTO written (n) VALUES (?1)").Bind(1, n).Run();
                    if (n == kAlwaysClashing || clashes[static_cast<std::size_t>(n)] < n % 4) {
                        ++clashes[static_cast<std::size_t>(n)];
                        throw StoreConflict("deadlock detected");
                    }
                },
                [&, n](std::exception_ptr failure) {
                    std::string fault;
                    try {
                        if (failure) std::rethrow_exception(failure);
                    } catch (const StoreConflict& e) {
                        fault = std::string("conflict: ") + e.what();
                    } catch (const std::exception& e) {
                        fault = e.what();
                    }
                    std::lock_guard lock(mutex);
                    told.emplace_back(n, fault);
                });
        }
    }
    ASSERT_EQ(told.size(), static_cast<std::size_t>(kWrites));
    SqliteConnection check(file);
    for (const auto& [n, fault] : told) {
        Query row = check.Prepare("SELECT 1 FROM written WHERE n = ?1");
        row.Bind(1, n);
        if (n == kAlwaysClashing) {
            EXPECT_EQ(fault, "conflict: deadlock detected");
            EXPECT_FALSE(row.NextRow());
            EXPECT_GE(clashes[static_cast<std::size_t>(n)].load(), GroupCommitter::kConflictAttempts);
        } else {
            EXPECT_EQ(fault, "") << n;
            EXPECT_TRUE(row.NextRow()) << n;
        }
    }
}

}  // namespace
}  // namespace vexor::server::testing
