/*
 * Builds a ranked board in three passes: total each contestant's points, sort, then number the
 * rows while copying out the top ones and the asking player's own.
 */
#include "server/leaderboard.h"

#include <algorithm>

namespace vexor::server {
namespace {

struct Ranked {
    LeaderboardData row;
    std::int64_t userId;
};

}  // namespace

Leaderboard RankContestants(const std::vector<ContestantTotals>& contestants, const KivetValues& values,
                            std::string_view askingName, std::size_t rows) {
    std::vector<Ranked> ranked;
    for (const ContestantTotals& c : contestants) {
        if (!c.hasScores && c.kivets.empty()) continue;
        Ranked r{{}, c.userId};
        r.row.user_name = c.userName;
        r.row.game_score = c.gameScore;
        for (const std::string& cid : c.kivets)
            r.row.kivets_score += values.ValueOf(cid);
        r.row.total_score = r.row.game_score + r.row.kivets_score;
        r.row.status = "ranked";
        ranked.push_back(std::move(r));
    }
    // The user id settles full ties, since std::sort keeps no order among equals: totals 50 and 50
    // with game scores 30 and 20 put the 30 first.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.row.total_score != b.row.total_score) return a.row.total_score > b.row.total_score;
        if (a.row.game_score != b.row.game_score) return a.row.game_score > b.row.game_score;
        return a.userId < b.userId;
    });

    Leaderboard board;
    board.user_rank.user_name = std::string(askingName);
    board.user_rank.status = "unranked";
    // The loop runs past `rows` so that a player below the visible board still gets a rank, set
    // before the row is copied.
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        ranked[i].row.ranks = static_cast<std::int64_t>(i + 1);
        if (ranked[i].row.user_name == askingName) board.user_rank = ranked[i].row;
        if (i < rows) board.leaderboard.push_back(ranked[i].row);
    }
    return board;
}

}  // namespace vexor::server
