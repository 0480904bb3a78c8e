#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexor {

class PlayerData;

/// The hill race's scoring: a star for 2000 calories or more, one for driving 750 units or more, one for a win
/// within 120 s.
inline constexpr int kHillCalorieStar = 2000;
inline constexpr int kHillDistanceStar = 750;
inline constexpr float kHillTimeStarSeconds = 120.0f;
/// The distance a win shows, wherever the finish line lies.
inline constexpr int kHillWinDistance = 1000;
inline constexpr int kHillGameId = 15;
/// The hill race keeps its best stars as the third map's mini-game star.
inline constexpr int kHillMapSlot = 2;

int HillStars(int calorie, int distance, float seconds, bool won);
/// Calories count in whole steps of 30, each star 1700.
int HillScore(int calorie, int stars);
/// Calories of a milk item by its id (1: 80, 2: 120, 3: 140); 0 for any other id, which gives nothing.
int HillItemCalories(int itemId);
/// "{0:00}:{1:00}": whole minutes and whole seconds of `seconds` (negative counts as 0).
std::string HillTimerText(float seconds);

/// What the race rule did to a robot's progress.
struct RaceLevelOutcome {
    int levelBefore = 0;
    int levelAfter = 0;
    int threshold = 0;  ///< The experience threshold of the level before.
};

/// The races' level rule: below level 10 the gained experience is added and kept whole, also at a level-up, and
/// reaching the level's threshold raises the level by one; at level 10 nothing changes. A threshold table without
/// an entry for the level reads 0 (any experience raises the level). A CID without progress changes nothing.
RaceLevelOutcome RaceLevelStep(PlayerData& data, std::string_view cid, int gained, const std::vector<int>& expTreshold);

}  // namespace vexor
