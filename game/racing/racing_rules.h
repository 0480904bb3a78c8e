#pragma once

#include <string_view>
#include <vector>

namespace vexor {

class PlayerData;

/// Stars of a race: 2 for first place, 1 for second, none otherwise, and one more above 2300 calories.
int RacingStars(int rank, int calories);
/// Whole steps of 30 calories plus 1700 a star.
int RacingScore(int calories, int stars);
/// "st", "nd" or "rd" after a rank (rank 0, a racer who did not finish, reads "st").
std::string_view RankSuffix(int rank);

/// What the race's level rule did to a robot.
struct RaceLevelOutcome {
    int levelBefore = 1;
    int threshold = 0;  ///< The experience table's entry at `levelBefore`.
    int level = 1;
    int exp = 0;
};

/// The races' level rule: below level 10 the gained experience adds to the robot's experience, which is kept whole,
/// and reaching the threshold of its level raises the level by one; at level 10 nothing changes. A level outside
/// the table reads a threshold of 0.
RaceLevelOutcome ApplyRaceLevelRule(PlayerData& progress, std::string_view cid, int gained,
                                    const std::vector<int>& expTreshold);

}  // namespace vexor
