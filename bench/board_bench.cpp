// Board reads (commands 30003/30004 without the HTTP layer) over a database of many registered players of whom some
// are contestants with scores: the read walks the kept standings, so its cost follows the board, not the players.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/database.h"
#include "server/kivet_values.h"
#include "server/leaderboard.h"
#include "server/promoter_store.h"

namespace {

using namespace vexor::server;

/// A database of `players` registered names, the first `contestants` of them in the competition with one score
/// each, opened as the server opens it.
struct BoardDatabase {
    BoardDatabase(std::int64_t players, std::int64_t contestants) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-board-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        const auto file = folder / "promoter.db";
        { PromoterStore schema(file, 1); }
        {
            SqliteConnection db(file);
            db.Execute("BEGIN");
            for (std::int64_t i = 1; i <= players; ++i) {
                Query user = db.Prepare(
                    "INSERT INTO users (id, user_name, registered_at, account_id) VALUES (?1, ?2, '2024-10-01', ?3)");
                user.Bind(1, i).Bind(2, "player" + std::to_string(i));
                if (i <= contestants) {
                    user.Bind(3, "g-" + std::to_string(i));
                } else {
                    user.BindNull(3);
                }
                user.Run();
                if (i > contestants) continue;
                for (const char* period : {"2024-10", "all"}) {
                    Query best = db.Prepare(
                        "INSERT INTO best_scores (period, user_id, game_id, score) VALUES (?1, ?2, 1, ?3)");
                    best.Bind(1, period).Bind(2, i).Bind(3, (i * 7919) % 100'000).Run();
                }
            }
            db.Execute("COMMIT");
        }
        store = std::make_unique<PromoterStore>(file, 4, std::chrono::milliseconds(2000), &values);
    }
    ~BoardDatabase() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    KivetValues values;
    std::unique_ptr<PromoterStore> store;
};

/// Args: players, contestants, and who asks (0: the top player, 1: the contestant ranked last, 2: a player
/// without a rank).
void BM_BoardRead(benchmark::State& state) {
    const auto players = state.range(0);
    const auto contestants = state.range(1);
    static std::unique_ptr<BoardDatabase> database;
    static std::pair<std::int64_t, std::int64_t> shape;
    if (!database || shape != std::pair(players, contestants)) {
        database.reset();
        database = std::make_unique<BoardDatabase>(players, contestants);
        shape = {players, contestants};
    }
    std::string asking = "player" + std::to_string(players);
    if (state.range(2) < 2) {
        const Leaderboard board = database->store->Board("all", "nobody", kLeaderboardRows);
        asking = board.leaderboard.front().user_name;
        if (state.range(2) == 1) {
            // The last place: the most rows ahead to count.
            for (std::int64_t i = 1; i <= contestants; ++i) {
                const std::string name = "player" + std::to_string(i);
                if (database->store->Board("all", name, 1).user_rank.ranks == contestants) {
                    asking = name;
                    break;
                }
            }
        }
    }
    for (auto _ : state) {
        const Leaderboard board = database->store->Board("all", asking, kLeaderboardRows);
        benchmark::DoNotOptimize(board.user_rank.ranks);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BoardRead)
    ->ArgNames({"players", "contestants", "asking"})
    ->Args({10'000, 10'000, 0})
    ->Args({1'000'000, 10'000, 0})
    ->Args({1'000'000, 10'000, 1})
    ->Args({1'000'000, 10'000, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
