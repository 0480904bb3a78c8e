/*
 * Scales a character's base values to a level with straight-line growth, so level 1 gives the base
 * values before any power-up. Player results stay fractional, while enemy results are rounded up
 * to whole numbers.
 */
#include "game/city/fighter_stats.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace vexor {

PlayerStats PlayerStatsFor(const CharacterData& robot, int level, int multiplier, const CharacterData* powerUp) {
    const float steps = static_cast<float>(level - 1);
    const float m = static_cast<float>(multiplier);
    PlayerStats stats;
    // With charHP 1000, level 5 and multiplier 10 this is (250 + 10) x 4 + 1000 = 2040.
    stats.health = (robot.charHP * 0.25f + m) * steps + robot.charHP;
    stats.defense = ((robot.charDEF * 0.05f + m) * steps + robot.charDEF) / 400.0f * 0.25f;
    if (!powerUp) return stats;
    const auto parts = SplitCharacterCode(powerUp->charFUNC);
    // A key without a value at the end is left out.
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
        const std::string_view key = parts[i];
        const std::string_view text = parts[i + 1];
        int percent = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
        // The whole text must be a number: "10" counts, "10%" is skipped.
        if (error != std::errc() || end != text.data() + text.size()) continue;
        if (key == "DEF") stats.defense += stats.defense * percent / 100.0f;
        if (key == "HP") stats.health += stats.health * percent / 100.0f;
    }
    return stats;
}

EnemyStats EnemyStatsFor(const CharacterData& enemy, int playerLevel, int multiplier) {
    const double steps = playerLevel - 1;
    const double m = multiplier;
    EnemyStats stats;
    stats.health = static_cast<int>(std::ceil((enemy.charHP * 0.05 + m) * steps + enemy.charHP));
    stats.attack = static_cast<int>(std::ceil((enemy.charATK * 0.07 + m) * steps + enemy.charATK));
    const int scaledDefense = static_cast<int>(std::ceil((enemy.charDEF * 0.05 + m) * steps + enemy.charDEF));
    // Whole-number division makes steps: 399 gives 0, 900 gives 2 and so 0.5.
    stats.defense = static_cast<float>(scaledDefense / 400) * 0.25f;
    return stats;
}

}  // namespace vexor
