/*
 * Turns a race result into stars, score and rank text, and applies the gained experience to a
 * robot's stored progress.
 */
#include "game/racing/racing_rules.h"

#include "game/progress/player_data.h"

namespace vexor {

int RacingStars(int rank, int calories) {
    const int placeStars = rank == 1 ? 2 : rank == 2 ? 1 : 0;
    return placeStars + (calories > 2300 ? 1 : 0);
}

int RacingScore(int calories, int stars) {
    // Integer division drops the remainder: 4000 calories and 3 stars give 133 + 5100 = 5233.
    return calories / 30 + stars * 1700;
}

std::string_view RankSuffix(int rank) {
    return rank == 3 ? "rd" : rank == 2 ? "nd" : "st";
}

RaceLevelOutcome ApplyRaceLevelRule(PlayerData& progress, std::string_view cid, int gained,
                                    const std::vector<int>& expTreshold) {
    RaceLevelOutcome out;
    out.levelBefore = out.level = progress.VexorGetLV(cid);
    out.exp = progress.VexorGetExp(cid);
    const int lv = out.levelBefore;
    out.threshold = lv >= 0 && lv < static_cast<int>(expTreshold.size()) ? expTreshold[lv] : 0;
    if (lv > 9) return out;
    out.exp += gained;
    progress.VexorSetEXP(cid, out.exp);
    // At most one level per race, with nothing subtracted: 90 experience plus 50 against a
    // threshold of 100 stores 140 and raises the level once.
    if (out.exp >= out.threshold) {
        out.level = lv + 1;
        progress.VexorSetLV(cid, out.level);
    }
    return out;
}

}  // namespace vexor
