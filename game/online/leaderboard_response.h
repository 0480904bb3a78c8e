#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/online/parse_result.h"

namespace vexor {

/// One row of a leaderboard.
struct LeaderboardData {
    std::string user_name;
    int game_score = 0;
    int kivets_score = 0;
    int total_score = 0;
    int ranks = 0;  ///< 0: the player has no rank.
    std::string status;
};

/// The answer of the monthly (30003) and overall (30004) leaderboards.
struct LeaderboardResponse {
    struct Data {
        std::vector<LeaderboardData> leaderboard;  ///< In the order received.
        LeaderboardData user_rank;                 ///< The asking player's own row.
    };

    std::string message;
    Data data;

    /// Reads the answer's body: a JSON object with an object `data`, whose `leaderboard` is an array of objects.
    /// Missing or null fields keep their defaults; numbers may come as numeric strings (`JsonFields::Types::Loose`);
    /// anything else fails with a reason naming the field.
    static ParseResult<LeaderboardResponse> Parse(std::string_view body);
};

}  // namespace vexor
