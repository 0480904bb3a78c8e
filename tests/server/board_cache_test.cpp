#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/board_cache.h"

namespace vexor::server::testing {
namespace {

/// A period as a database would hand it over, counting the loads.
struct Source {
    std::vector<StandingRow> rows;
    int loads = 0;

    BoardCache::Loader Loader() {
        return [this](std::string_view) {
            ++loads;
            return rows;
        };
    }
};

StandingRow Row(std::int64_t id, std::int64_t game, std::int64_t kivets) {
    return StandingRow{id, game, kivets, game + kivets, "p" + std::to_string(id)};
}

std::vector<std::string> Names(const BoardRead& read) {
    std::vector<std::string> names;
    for (const LeaderboardData& row : read.top->Rows())
        names.push_back(row.user_name);
    return names;
}

TEST(BoardCache, FollowsUpdatesAndRefusesRowsReadBeforeNewerOnes) {
    Source source{{Row(1, 50, 0), Row(2, 40, 10), Row(3, 30, 0), Row(4, 20, 0), Row(5, 10, 0)}};
    BoardCache cache;
    const auto load = source.Loader();
    // p1 and p2 tie on 50: the higher game score first.
    EXPECT_EQ(Names(cache.Read("all", "p4", 3, load)), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(cache.Read("all", "p4", 3, load).user_rank.ranks, 4);

    struct Step {
        std::int64_t userId;
        std::optional<StandingRow> row;
        std::vector<std::string> top;
        std::int64_t rankOfP1;
        const char* what;
    };
    const std::uint64_t stale = cache.Ticket();
    const std::vector<Step> steps = {
        {5, Row(5, 100, 0), {"p5", "p1", "p2", "p3"}, 2, "the last row climbs to the top"},
        {1, Row(1, 5, 0), {"p5", "p2", "p3", "p4"}, 5, "the second falls to the bottom"},
        {6, Row(6, 35, 0), {"p5", "p2", "p6", "p3"}, 6, "a new row takes its place"},
        {3, Row(3, 35, 0), {"p5", "p2", "p3", "p6"}, 6, "a full tie goes to the lower user id"},
    };
    for (const Step& step : steps) {
        cache.Update("all", cache.Ticket(), step.userId, step.row);
        const BoardRead read = cache.Read("all", "p1", 4, load);
        EXPECT_EQ(Names(read), step.top) << step.what;
        EXPECT_EQ(read.user_rank.ranks, step.rankOfP1) << step.what;
    }
    // A row read back before the newer ones were applied changes nothing.
    cache.Update("all", stale, 5, Row(5, 0, 0));
    EXPECT_EQ(Names(cache.Read("all", "p5", 4, load)).front(), "p5");
    // Rows of a period not held are left to its load.
    cache.Update("2024-10", cache.Ticket(), 1, Row(1, 999, 0));
    EXPECT_FALSE(cache.Holds("2024-10"));
    EXPECT_EQ(source.loads, 1);

    // A dropped period is loaded again; a row read back before that load is refused.
    const std::uint64_t beforeLoad = cache.Ticket();
    cache.Drop("all");
    EXPECT_EQ(Names(cache.Read("all", "nobody", 2, load)), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(source.loads, 2);
    cache.Update("all", beforeLoad, 2, Row(2, 0, 0));
    const BoardRead read = cache.Read("all", "nobody", 2, load);
    EXPECT_EQ(read.top->Rows()[1].total_score, 50);
    EXPECT_EQ(read.user_rank.ranks, 0);
    EXPECT_EQ(read.user_rank.status, "unranked");
}

TEST(BoardCache, AnOldCopyIsLoadedAgainByOneReaderWhileTheOthersAreAnsweredAndWritesMeanwhileAreKept) {
    using namespace std::chrono_literals;
    std::vector<StandingRow> rows = {Row(1, 50, 0), Row(2, 40, 0), Row(3, 30, 0)};
    int loads = 0;
    std::promise<void> loading, release;
    auto released = release.get_future().share();
    bool waitedInVain = false;
    const BoardCache::Loader load = [&](std::string_view) {
        if (++loads == 2) {
            // The second load sees the rows as they were when it began, then waits until the test lets it finish.
            const auto snapshot = rows;
            loading.set_value();
            waitedInVain = released.wait_for(10s) != std::future_status::ready;
            return snapshot;
        }
        return rows;
    };
    BoardCache cache(1ms);
    EXPECT_EQ(Names(cache.Read("all", "p1", 3, load)), (std::vector<std::string>{"p1", "p2", "p3"}));
    std::this_thread::sleep_for(5ms);  // older than a copy may be kept

    std::thread reloader([&] {
        // Whatever the load missed of the writes made meanwhile is in the copy it answers from.
        EXPECT_EQ(Names(cache.Read("all", "p1", 3, load)), (std::vector<std::string>{"p2", "p1", "p3"}));
    });
    loading.get_future().wait();
    // A write acknowledged during the load, and a read that must not wait for it: the old copy answers, and it
    // follows the write.
    rows[1] = Row(2, 90, 0);
    cache.Update("all", cache.Ticket(), 2, rows[1]);
    EXPECT_EQ(Names(cache.Read("all", "p3", 3, load)), (std::vector<std::string>{"p2", "p1", "p3"}));
    release.set_value();
    reloader.join();
    EXPECT_FALSE(waitedInVain) << "a read waited for the load of another";
    EXPECT_EQ(loads, 2);
    const BoardRead after = cache.Read("all", "p2", 3, load);
    EXPECT_EQ(Names(after), (std::vector<std::string>{"p2", "p1", "p3"}));
    EXPECT_EQ(after.user_rank.total_score, 90);
}

TEST(BoardCache, ALoadThatFailedLeavesNothingHeldAndTheNextReadLoadsAgain) {
    Source source{{Row(1, 50, 0)}};
    BoardCache cache;
    bool failing = true;
    const BoardCache::Loader load = [&](std::string_view) -> std::vector<StandingRow> {
        if (failing) throw std::runtime_error("the database went away");
        return source.rows;
    };
    EXPECT_THROW(cache.Read("all", "p1", 3, load), std::runtime_error);
    EXPECT_FALSE(cache.Holds("all"));
    failing = false;
    EXPECT_EQ(Names(cache.Read("all", "p1", 3, load)), (std::vector<std::string>{"p1"}));
}

TEST(BoardCache, AReloadOfADroppedPeriodIsNotKept) {
    using namespace std::chrono_literals;
    Source source{{Row(1, 50, 0), Row(2, 40, 0)}};
    BoardCache cache(1ms);
    BoardCache* dropping = &cache;
    int loads = 0;
    const BoardCache::Loader load = [&](std::string_view period) {
        // The second load is overtaken by a write that changed many rows, which drops the period.
        if (++loads == 2) dropping->Drop(period);
        return source.rows;
    };
    cache.Read("all", "p1", 2, load);
    std::this_thread::sleep_for(5ms);
    source.rows = {Row(1, 50, 0), Row(2, 70, 0)};
    EXPECT_EQ(Names(cache.Read("all", "p1", 2, load)), (std::vector<std::string>{"p2", "p1"}));
    // The dropped period was loaded afresh rather than taken from the overtaken load.
    EXPECT_EQ(loads, 3);
}

TEST(BoardCache, SharesTheFirstRowsUntilAWriteChangesThem) {
    Source source;
    for (std::int64_t id = 1; id <= 10; ++id)
        source.rows.push_back(Row(id, 100 - id, 0));
    BoardCache cache;
    const auto load = source.Loader();
    const auto first = cache.Read("all", "p1", 3, load).top;
    int renders = 0;
    const auto render = [&renders](const std::vector<LeaderboardData>& rows) {
        ++renders;
        return std::to_string(rows.size());
    };
    EXPECT_EQ(first->Rendered(render), "3");
    EXPECT_EQ(cache.Read("all", "p9", 3, load).top->Rendered(render), "3");
    EXPECT_EQ(renders, 1);
    // Below the first rows: still shared.
    cache.Update("all", cache.Ticket(), 9, Row(9, 1, 0));
    EXPECT_EQ(cache.Read("all", "p9", 3, load).top, first);
    // Into them: made anew, while the rows a reader already has stay as they were.
    cache.Update("all", cache.Ticket(), 8, Row(8, 500, 0));
    const auto second = cache.Read("all", "p9", 3, load).top;
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Rows().front().user_name, "p8");
    EXPECT_EQ(first->Rows().front().user_name, "p1");
    // Another length is answered without replacing the shared rows.
    EXPECT_EQ(cache.Read("all", "p9", 5, load).top->Rows().size(), 5u);
    EXPECT_EQ(cache.Read("all", "p9", 3, load).top, second);
}

}  // namespace
}  // namespace vexor::server::testing
