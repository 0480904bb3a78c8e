// Board reads (commands 30003/30004 without the HTTP layer) over a database of many registered players of whom some
// are contestants with scores: the read walks the kept standings, so its cost follows the board, not the players.
// With VEXOR_BENCH_POSTGRES_URL (a database the benchmark may empty; bench/server_load.sh gives one) the same reads
// run on PostgreSQL too.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bench/board_players.h"
#include "server/database.h"
#include "server/kivet_values.h"
#include "server/leaderboard.h"
#include "server/promoter_store.h"
#include "server/store_database.h"

namespace {

using namespace vexor::server;

const char* PostgresUrl() {
    return std::getenv("VEXOR_BENCH_POSTGRES_URL");
}

/// A database of `players` registered names, the first `contestants` of them in the competition with one score
/// each, opened as the server opens it: a fresh SQLite file, or the PostgreSQL database at `url` emptied first.
/// The records are written past the store, which is told to rebuild its standings from them.
struct BoardDatabase {
    BoardDatabase(std::int64_t players, std::int64_t contestants, const std::string& url) {
        if (!url.empty()) {
            OpenPostgresConnection(url, std::chrono::milliseconds(10'000))
                ->Execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
            { PromoterStore schema(url, 1); }
            auto db = OpenPostgresConnection(url, std::chrono::milliseconds(10'000));
            const std::string p = std::to_string(players), c = std::to_string(contestants);
            db->Execute(("INSERT INTO users (id, user_name, registered_at, account_id) SELECT i, 'player' || i, "
                         "'2024-10-01', CASE WHEN i <= " + c + " THEN 'g-' || i END FROM generate_series(1, " + p +
                         ") i; SELECT setval(pg_get_serial_sequence('users', 'id'), " + p +
                         "); INSERT INTO best_scores (period, user_id, game_id, score) SELECT v.p, i, 1, "
                         "(i * 7919) % 100000 FROM generate_series(1, " + c +
                         ") i, (VALUES ('2024-10'), ('all')) v(p); DELETE FROM standings_basis; ANALYZE;")
                            .c_str());
            store = std::make_unique<PromoterStore>(url, 4, std::chrono::milliseconds(2000), &values);
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-board-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        const auto file = folder / "promoter.db";
        vexor::bench::WriteBoardPlayers(file, players, contestants);
        store = std::make_unique<PromoterStore>(file, 4, std::chrono::milliseconds(2000), &values);
    }
    ~BoardDatabase() {
        store.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    KivetValues values;
    std::unique_ptr<PromoterStore> store;
};

/// Args: players, contestants, who asks (0: the top player, 1: the contestant ranked last, 2: a player without a
/// rank), and the database (0: SQLite, 1: PostgreSQL).
void BM_BoardRead(benchmark::State& state) {
    const auto players = state.range(0);
    const auto contestants = state.range(1);
    const std::string url = state.range(3) == 1 ? PostgresUrl() : "";
    static std::unique_ptr<BoardDatabase> database;
    static std::tuple<std::int64_t, std::int64_t, std::string> shape;
    if (!database || shape != std::tuple(players, contestants, url)) {
        database.reset();
        database = std::make_unique<BoardDatabase>(players, contestants, url);
        shape = {players, contestants, url};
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

void BoardShapes(benchmark::internal::Benchmark* board, std::int64_t database) {
    board->ArgNames({"players", "contestants", "asking", "postgres"})
        ->Args({10'000, 10'000, 0, database})
        ->Args({1'000'000, 10'000, 0, database})
        ->Args({1'000'000, 10'000, 1, database})
        ->Args({1'000'000, 10'000, 2, database})
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BoardRead)->Apply([](benchmark::internal::Benchmark* board) { BoardShapes(board, 0); });

[[maybe_unused]] const bool kPostgresBoards = [] {
    if (PostgresUrl()) BoardShapes(benchmark::RegisterBenchmark("BM_BoardRead", BM_BoardRead), 1);
    return true;
}();

}  // namespace
