/*
 * Holds the promoter store's leaderboards to two demands: they are read cheaply, and they are
 * right. Two tests work on an SQLite file that a store has created and closed, opening it directly
 * to look at query plans or to set it back to an older schema. The third sends a long mix of
 * registrations, entries, scores and Kivets through the store on each backend. It then compares
 * Board, which answers from kept standings, with RankContestants, which ranks the contestants'
 * records from scratch. Any write that the standings fail to follow shows up as a difference
 * between the two.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/board_queries.h"
#include "server/kivet_values.h"
#include "server/leaderboard.h"
#include "server/promoter_store.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

// ENY_DRONE has no charScanVal on purpose: such an entry must parse, and the rebuild at the end of
// the last test gives it a value.
const char kValues[] = R"({"characterDatas": [{"charCID": "VXR_ASTRA", "charScanVal": 100},
    {"charCID": "VXR_BOLT", "charScanVal": 250}, {"charCID": "ENY_DRONE"}]})";

// Returns one text per plan step, taken from column 3, where SQLite puts the readable detail. The
// statement is planned but the query itself is not run, so its parameters can stay unbound.
std::vector<std::string> PlanOf(sqlite3* db, const std::string& sql) {
    std::vector<std::string> details;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return {std::string("cannot plan: ") + sqlite3_errmsg(db)};
    while (sqlite3_step(statement) == SQLITE_ROW)
        details.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return details;
}

TEST(BoardStandings, BoardLoadsSearchAnIndexAndNeverScan) {
    TempFolder folder;
    const auto file = folder.Path() / "promoter.db";
    { PromoterStore store(file, 1); }
    // The store above lived only long enough to create the file and its schema; it is closed
    // before the file is opened here.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* sql : {board_sql::kPeriodRows, board_sql::kUserRows}) {
        const auto plan = PlanOf(db, sql);
        ASSERT_FALSE(plan.empty()) << sql;
        // The first check looks only at the start of the step, where SQLite names the kind of
        // access. A "TEMP B-TREE" can stand further inside the text and means that rows are sorted
        // separately because no index delivers them in order.
        for (const std::string& step : plan) {
            // "SCAN" walks a whole table or index; "SEARCH" only a range of one.
            EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << sql << "\n  " << step;
            EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << sql << "\n  " << step;
        }
    }
    sqlite3_close(db);
}

std::int64_t CountOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
    const std::int64_t n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return n;
}

// Takes a file through an upgrade: fill it, set it back to schema 3, open it with the store again,
// then look inside. Each store sits in its own block so that it is closed before the file is
// opened directly.
TEST(BoardStandings, ADatabaseOfTheLastVersionLosesTheRankIndexAndKeepsItsStandings) {
    TempFolder folder;
    const auto file = folder.Path() / "promoter.db";
    const engine::DateTime october(2024, 10, 15, 12, 0);
    {
        PromoterStore store(file, 1);
        const auto user = store.RegisterUserName("ayu", 7, october);
        ASSERT_TRUE(user);
        ASSERT_EQ(store.EnterCompetition("ayu", "g-ayu", "", "2013-05-01", 7, october).outcome, EntryOutcome::Entered);
        store.AddScore(user->id, 3, 120, october);
    }
    // As the server before left it: the rank index in place, at schema 3.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Both parts are needed: the version marks the file as older when the store next opens it, and
    // the index gives the upgrade something to remove.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE INDEX standings_by_rank ON standings(period, total DESC, game_score DESC, user_id);"
                           "PRAGMA user_version=3;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    {
        PromoterStore store(file, 1);
        // The score of 120 was written before the upgrade, so finding it here shows that the
        // standings came through.
        const Leaderboard board = store.Board("all", "ayu", 10);
        ASSERT_EQ(board.leaderboard.size(), 1u);
        EXPECT_EQ(board.leaderboard[0].total_score, 120);
    }
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(CountOf(db, "SELECT count(*) FROM sqlite_master WHERE name = 'standings_by_rank'"), 0);
    EXPECT_EQ(CountOf(db, "PRAGMA user_version"), 4);
    sqlite3_close(db);
}

/// Contestants with scores over two months, Kivets (one worth nothing), ties, a late entrant whose Kivets came
/// before it entered, and a non-contestant: the kept standings must rank exactly as a full ranking of everyone.
class KeptStandings : public ::testing::TestWithParam<Backend> {};

INSTANTIATE_TEST_SUITE_P(Backends, KeptStandings, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(KeptStandings, RankAsAFullRankingDoes) {
    TempFolder folder;
    std::string error;
    // Declared ahead of the stores, so it outlives the pointer they are given.
    const auto values = KivetValues::Parse(kValues, &error);
    ASSERT_TRUE(values) << error;
    std::string skip;
    const std::string file = NewDatabase(GetParam(), folder, &skip);
    // An empty name means that this backend has no database to offer here; the test is then
    // skipped with the reason, not failed.
    if (file.empty()) GTEST_SKIP() << skip;
    const engine::DateTime october(2024, 10, 15, 12, 0);
    const engine::DateTime november(2024, 11, 2, 12, 0);
    const char* kivets[] = {"VXR_ASTRA", "VXR_BOLT", "ENY_DRONE"};

    std::vector<std::string> names;
    {
        PromoterStore store(file, 2, std::chrono::milliseconds(2000), &*values);
        // A fixed seed gives the same numbers on every run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits by definition, and the low 8 bits are dropped because
        // they vary least in such a generator. The result lies between 0 and bound - 1, so bound
        // must not be 0.
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t bound) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        // The worth passed in must be the values the store was opened with, or the two rankings
        // would differ for that reason alone.
        auto check = [&](PromoterStore& s, const std::string& when, const KivetValues& worth) {
            // The monthly board is read for the month in progress (the last one written to) and overall.
            for (const char* period : {"2024-11", "all"}) {
                // Covers different askers: 0 and 57 are contestants, 5 and 22 are not (both leave
                // 5 when divided by 17), and 999 is beyond the list and becomes "nobody". Early
                // checks also turn 22 and 57 into "nobody", as those names are not registered yet.
                for (const std::size_t pick : {0, 22, 57, 5, 999}) {
                    const std::string asking = pick < names.size() ? names[pick] : "nobody";
                    const Leaderboard kept = s.Board(period, asking, 25);
                    const Leaderboard full = RankContestants(s.Contestants(period), worth, asking, 25);
                    // Must stop the test on a mismatch, as the loop below uses one index for both
                    // lists.
                    ASSERT_EQ(kept.leaderboard.size(), full.leaderboard.size()) << when << " " << period;
                    for (std::size_t r = 0; r < full.leaderboard.size(); ++r) {
                        const auto& a = kept.leaderboard[r];
                        const auto& b = full.leaderboard[r];
                        EXPECT_EQ(std::tie(a.user_name, a.game_score, a.kivets_score, a.total_score, a.ranks),
                                  std::tie(b.user_name, b.game_score, b.kivets_score, b.total_score, b.ranks))
                            << when << " " << period << " row " << r;
                    }
                    const auto& a = kept.user_rank;
                    const auto& b = full.user_rank;
                    EXPECT_EQ(std::tie(a.user_name, a.ranks, a.total_score, a.status),
                              std::tie(b.user_name, b.ranks, b.total_score, b.status))
                        << when << " " << period << " asking " << asking;
                }
            }
        };
        for (int i = 0; i < 60; ++i) {
            const std::string name = "p" + std::to_string(i);
            names.push_back(name);
            const auto user = store.RegisterUserName(name, 7, october);
            ASSERT_TRUE(user);
            // Late entrants are p3, p13, p23 and so on to p53; none of them is among the
            // non-contestants p5, p22, p39 and p56, so each does enter further down.
            const bool lateEntrant = i % 10 == 3;
            const bool contestant = i % 17 != 5;
            // Given in October, before the entry in November, so entering has to bring earlier
            // Kivets into the standings.
            if (lateEntrant) store.AddKivet(user->id, kivets[i % 3], october);
            if (contestant && !lateEntrant) {
                ASSERT_EQ(store.EnterCompetition(name, "g-" + name, "", "2013-05-01", 7, october).outcome,
                          EntryOutcome::Entered);
            }
            for (int post = 0; post < 4 && contestant && !lateEntrant; ++post) {
                // Few distinct scores, so totals tie often.
                store.AddScore(user->id, 1 + static_cast<int>(next(3)), 10 * next(6), post % 2 ? november : october);
            }
            // Late entrants can get this one too, still ahead of their entry.
            if (contestant && next(3) == 0) store.AddKivet(user->id, kivets[next(3)], november);
            if (lateEntrant) {
                ASSERT_EQ(store.EnterCompetition(name, "g-" + name, "", "2013-05-01", 7, november).outcome,
                          EntryOutcome::Entered);
            }
            // Boards read between the writes are held and must follow every one of them.
            if (i % 7 == 6) check(store, "after " + name, *values);
        }
        check(store, "kept", *values);
        // Opened again with the same Kivet values, the standings are the same.
        {
            // Opened on the same file while the first store is still open.
            PromoterStore reopened(file, 1, std::chrono::milliseconds(2000), &*values);
            check(reopened, "reopened", *values);
        }
        // With other values the standings are rebuilt from the records, and follow them.
        const auto revalued = KivetValues::Parse(R"({"characterDatas": [{"charCID": "VXR_ASTRA", "charScanVal": 7},
            {"charCID": "VXR_BOLT", "charScanVal": 250}, {"charCID": "ENY_DRONE", "charScanVal": 40}]})",
                                                 &error);
        // VXR_ASTRA falls from 100 to 7 and ENY_DRONE rises from nothing to 40, so standings kept
        // from the old values would no longer match the full ranking.
        ASSERT_TRUE(revalued) << error;
        PromoterStore rebuilt(file, 1, std::chrono::milliseconds(2000), &*revalued);
        check(rebuilt, "rebuilt", *revalued);
    }
}

}  // namespace
}  // namespace vexor::server::testing
