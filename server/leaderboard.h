#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/kivet_values.h"
#include "server/promoter_store.h"

namespace vexor::server {

/// One row of a board, as the game reads it.
struct LeaderboardData {
    std::string user_name;
    std::int64_t game_score = 0;
    std::int64_t kivets_score = 0;
    std::int64_t total_score = 0;
    /// From 1; 0 for a player without a rank.
    std::int64_t ranks = 0;
    std::string status;
};

struct Leaderboard {
    std::vector<LeaderboardData> leaderboard;
    LeaderboardData user_rank;
};

inline constexpr std::size_t kLeaderboardRows = 100;

/// Ranks the contestants who have something on the board (a score in the period or a registered Kivet): by total
/// score, highest first; equal totals by game score, highest first; then the earlier registered user name first.
/// Every ranked player has its own rank (1, 2, 3, ... with no gaps or shared places). The board holds the first
/// `rows`; `user_rank` is the row of `askingName`, or that name with rank 0 and status "unranked" when it is not a
/// ranked contestant.
Leaderboard RankContestants(const std::vector<ContestantTotals>& contestants, const KivetValues& values,
                            std::string_view askingName, std::size_t rows = kLeaderboardRows);

}  // namespace vexor::server
