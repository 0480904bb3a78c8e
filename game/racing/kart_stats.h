#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/racing/arcade_kart.h"

namespace engine {
class Random;
}

namespace vexor {

struct CharacterData;

/// One row of the per-robot kart table: the base top speed (40 to 45) and the steering (1.1 to 1.6).
struct KartRow {
    float baseSpeed = 0;
    float steer = 0;
};

/// The per-robot kart table, read from the character table: every robot with a car form (`charR_SPD` > 0) gives
/// its base top speed and its steering (`charR_STR`).
std::map<std::string, KartRow, std::less<>> KartTable(const std::map<std::string, CharacterData, std::less<>>& chars);

/// A rival's stats at the player's level (capped at 7): a random top speed in 40.1..50.1 plus 1.1 a level, a random
/// acceleration curve in 0.4..0.8 and a random braking of 15 to 24. Without a random source the ranges' lows.
Stats RivalStats(int playerLevel, engine::Random* random);
/// The player's stats from the robot's row; without a row the kart cannot drive.
Stats PlayerStats(int playerLevel, const std::optional<KartRow>& row);

}  // namespace vexor
