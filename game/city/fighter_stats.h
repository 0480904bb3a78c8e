#pragma once

#include "game/core/character_data.h"

namespace vexor {

/// The player's robot at a level: maximum health and the fraction of each hit it absorbs.
struct PlayerStats {
    float health = 0;
    float defense = 0;
};

/// H = (charHP x 0.25 + M) x (LV - 1) + charHP and D = ((charDEF x 0.05 + M) x (LV - 1) + charDEF) / 400 x 0.25,
/// then a power-up's "HP" and "DEF" percentages (read in key/value pairs from the second part of its code on)
/// raise them.
PlayerStats PlayerStatsFor(const CharacterData& robot, int level, int multiplier, const CharacterData* powerUp);

/// A common enemy or a boss scaled to the player's level.
struct EnemyStats {
    int health = 0;
    int attack = 0;
    /// A multiple of 0.25: the scaled defence is divided by 400 as a whole number.
    float defense = 0;
};

EnemyStats EnemyStatsFor(const CharacterData& enemy, int playerLevel, int multiplier);

/// What a hit of `hit` leaves after `defense` absorbed its share.
inline float DamageTaken(float hit, float defense) {
    return hit - defense * hit;
}

}  // namespace vexor
