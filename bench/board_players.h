#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "server/database.h"
#include "server/promoter_store.h"

namespace vexor::bench {

/// A fresh SQLite file of `players` registered names, the first `contestants` of them in the competition with one
/// score each for October 2024 and overall. The records are written past the store, which is told to rebuild its
/// standings from them when it next opens the file.
inline void WriteBoardPlayers(const std::filesystem::path& file, std::int64_t players, std::int64_t contestants) {
    { server::PromoterStore schema(file.string(), 1); }
    server::SqliteConnection db(file);
    db.Execute("BEGIN");
    for (std::int64_t i = 1; i <= players; ++i) {
        server::Query user =
            db.Prepare("INSERT INTO users (id, user_name, registered_at, account_id) VALUES (?1, ?2, '2024-10-01', ?3)");
        user.Bind(1, i).Bind(2, "player" + std::to_string(i));
        if (i <= contestants) {
            user.Bind(3, "g-" + std::to_string(i));
        } else {
            user.BindNull(3);
        }
        user.Run();
        if (i > contestants) continue;
        for (const char* period : {"2024-10", "all"}) {
            server::Query best =
                db.Prepare("INSERT INTO best_scores (period, user_id, game_id, score) VALUES (?1, ?2, 1, ?3)");
            best.Bind(1, period).Bind(2, i).Bind(3, (i * 7919) % 100'000).Run();
        }
    }
    db.Execute("DELETE FROM standings_basis");
    db.Execute("COMMIT");
    // Into the database file, as a server that ran for a while would have it, instead of a log of a million rows
    // that every read would search.
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace vexor::bench
