/*
 * Works out the stats a kart drives with, from the player's level and, for the player's own kart,
 * a row of the table built from the character data. Rivals need no row, only the level and a
 * random source.
 */
#include "game/racing/kart_stats.h"

#include <algorithm>

#include "engine/core/random.h"
#include "game/core/character_data.h"

namespace vexor {

std::map<std::string, KartRow, std::less<>> KartTable(const std::map<std::string, CharacterData, std::less<>>& chars) {
    std::map<std::string, KartRow, std::less<>> table;
    for (const auto& [cid, data] : chars)
        if (data.charR_SPD > 0) table[cid] = {data.charR_SPD, data.charR_STR};
    return table;
}

Stats RivalStats(int playerLevel, engine::Random* random) {
    const int level = std::min(playerLevel, 7);
    Stats s;
    // At the cap of 7 the level adds 7.7, so the slowest such rival has 47.8.
    s.TopSpeed = static_cast<float>(level) * 1.1f + (random ? random->Range(40.1f, 50.1f) : 40.1f);
    s.Acceleration = s.ReverseSpeed = s.ReverseAcceleration = 5;
    s.AccelerationCurve = random ? random->Range(0.4f, 0.8f) : 0.4f;
    s.Braking = static_cast<float>(random ? random->Range(15, 25) : 15);
    s.CoastingDrag = 4;
    s.Grip = 0.95f;
    // Whole-number division: the level adds nothing below 10.
    s.Steer = static_cast<float>(level / 10 + 2);
    s.AddedGravity = 6;
    s.Suspension = 0.1f;
    return s;
}

Stats PlayerStats(int playerLevel, const std::optional<KartRow>& row) {
    // Starting from zeros leaves a kart without a row no acceleration, whatever defaults `Stats`
    // has.
    Stats s{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    s.AccelerationCurve = 0.4f;
    if (!row) {
        s.TopSpeed = -4;
        s.Steer = -1;
        return s;
    }
    // The level is not capped here: level 10 with a base of 42 gives 11 + 42 - 4 = 49.
    s.TopSpeed = static_cast<float>(playerLevel) * 1.1f + row->baseSpeed - 4;
    s.Acceleration = s.ReverseSpeed = s.ReverseAcceleration = 5;
    s.Braking = 15;
    s.CoastingDrag = 4;
    s.Grip = 0.95f;
    s.Steer = row->steer;
    s.AddedGravity = 6;
    s.Suspension = 0.1f;
    return s;
}

}  // namespace vexor
