/*
 * Turns the stars of a gym play into score, experience and level under a daily limit. Both Apply
 * functions start from the uncapped values, cut them for a locked robot or a used-up limit,
 * otherwise use up one play, and then pass the remaining experience to GymLevelStep.
 */
#include "game/gym/gym_rules.h"

#include <cstddef>

#include "game/progress/player_data.h"

namespace vexor {

int GymStars(int count, int oneStar, int twoStar, int threeStar) {
    // Each comparison adds 0 or 1: a count of 12 against 5, 10 and 20 gives 2.
    return (count >= oneStar) + (count >= twoStar) + (count >= threeStar);
}

void GymLevelStep(PlayerData& data, std::string_view cid, int gained, const std::vector<int>& expTreshold,
                  GymOutcome& outcome) {
    const bool known = data.kivetsDatas.Contains(cid);
    int exp = known ? data.VexorGetExp(cid) : 0;
    int lv = known ? data.VexorGetLV(cid) : 0;
    outcome.expPercent = 0;
    // From level 10 on nothing is added or stored, and the percentage stays 0.
    if (lv <= 9) {
        const int total = exp + gained;
        const int threshold = lv >= 0 && static_cast<std::size_t>(lv) < expTreshold.size()
                                  ? expTreshold[static_cast<std::size_t>(lv)]
                                  : 0;
        // With a threshold of 500 and 300 held, gaining 125 gives 425 and 85 percent, while
        // gaining 250 passes it and starts the next level at 0.
        if (threshold <= 0 || total >= threshold) {
            exp = 0;
            lv += 1;
        } else {
            exp = total;
            outcome.expPercent = static_cast<float>(total) / static_cast<float>(threshold) * 100.0f;
        }
        if (known) {
            data.VexorSetEXP(cid, exp);
            data.VexorSetLV(cid, lv);
        }
    }
    outcome.level = lv;
}

namespace {
GymOutcome Computed(int stars) {
    GymOutcome outcome;
    outcome.stars = stars;
    outcome.score = stars * 500;
    outcome.exp = stars * 125;
    return outcome;
}
}  // namespace

GymOutcome ApplyRobotGymLimit(PlayerData& data, std::string_view cid, int stars, const std::vector<int>& expTreshold) {
    GymOutcome outcome = Computed(stars);
    // Checked before the plays, so a locked robot does not use one up. Contains comes first, so
    // the other getters are asked only about a known CID.
    if (!data.kivetsDatas.Contains(cid) || !data.VexorGetUnlocked(cid)) {
        outcome.hasMessage = true;
        outcome.message = kGymLockedMessage;
        outcome.exp = 0;
    } else if (data.VexorGetGymEnergy(cid) <= 0) {
        outcome.hasMessage = true;
        outcome.message = kGymSpentMessage;
        outcome.score = 0;
        outcome.exp = 0;
    } else {
        // Read before the reduction: 1 means this play is the last to count, so it is still paid
        // in full but carries the note.
        if (data.VexorGetGymEnergy(cid) == 1) {
            outcome.hasMessage = true;
            outcome.message = kGymLastPlayMessage;
        }
        data.VexorReduceGymEnergy(cid);
    }
    // Also runs with a gain of 0, because it fills in the level and percentage of the outcome.
    GymLevelStep(data, cid, outcome.exp, expTreshold, outcome);
    return outcome;
}

GymOutcome ApplyGymWideLimit(PlayerData& data, std::string_view cid, int mapIndex, int stars,
                             const std::vector<int>& expTreshold) {
    GymOutcome outcome = Computed(stars);
    if (!data.kivetsDatas.Contains(cid) || !data.VexorGetUnlocked(cid)) {
        outcome.hasMessage = true;
        outcome.message = kGymLockedMessage;
        outcome.exp = 0;
    } else if (data.MapGetGymEnergy(mapIndex) <= 0) {
        outcome.hasMessage = true;
        outcome.message = kGymWideSpentMessage;
        // Unlike the per-robot limit, only the experience is cut here and the score stands.
        outcome.exp = 0;
    } else {
        data.MapReduceGymEnergy(mapIndex);
    }
    GymLevelStep(data, cid, outcome.exp, expTreshold, outcome);
    return outcome;
}

}  // namespace vexor
