/*
 * Holds the race's arithmetic: the star count feeds the score, and the level step is the one
 * function here that changes state, through PlayerData.
 */
#include "game/hillrace/hill_race_rules.h"

#include <cmath>
#include <cstdio>

#include "game/progress/player_data.h"

namespace vexor {

int HillStars(int calorie, int distance, float seconds, bool won) {
    return (calorie >= kHillCalorieStar ? 1 : 0) + (distance >= kHillDistanceStar ? 1 : 0) +
           (won && seconds <= kHillTimeStarSeconds ? 1 : 0);
}

int HillScore(int calorie, int stars) {
    // Integer division drops the rest: 2015 calories and 2 stars give 67 + 3400 = 3467.
    return calorie / 30 + stars * 1700;
}

int HillItemCalories(int itemId) {
    switch (itemId) {
        case 1:
            return 80;
        case 2:
            return 120;
        case 3:
            return 140;
        default:
            return 0;
    }
}

std::string HillTimerText(float seconds) {
    // NaN, infinity and negatives become 0 before the casts to integers; 125.9 shows as 02:05.
    const double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const long long minutes = static_cast<long long>(std::floor(t / 60));
    const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02d", minutes, secs);
    return text;
}

RaceLevelOutcome RaceLevelStep(PlayerData& data, std::string_view cid, int gained,
                               const std::vector<int>& expTreshold) {
    RaceLevelOutcome outcome;
    if (!data.kivetsDatas.Contains(cid)) return outcome;
    const int lv = data.VexorGetLV(cid);
    outcome.levelBefore = outcome.levelAfter = lv;
    outcome.threshold = lv >= 0 && static_cast<std::size_t>(lv) < expTreshold.size() ? expTreshold[lv] : 0;
    // Level 9 is the last that can rise; above it the gained experience is not stored either.
    if (lv > 9) return outcome;
    const int total = data.VexorGetExp(cid) + gained;
    data.VexorSetEXP(cid, total);
    // One call raises at most one level: 90 held plus 30 gained against a threshold of 100 stores
    // 120 and adds one level.
    if (total >= outcome.threshold) {
        data.VexorSetLV(cid, lv + 1);
        outcome.levelAfter = lv + 1;
    }
    return outcome;
}

}  // namespace vexor
