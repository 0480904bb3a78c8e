/*
 * Checks the arithmetic that turns a character's table values, level and multiplier into fighting
 * statistics, the damage left after defence, and the id read from an object's name. The functions
 * are called directly with plain values, without a running game, and the cases stand in tables.
 */
#include <gtest/gtest.h>

#include "game/city/city_types.h"
#include "game/city/fighter_stats.h"

namespace vexor {
namespace {

// Fields not set here keep their defaults; func carries the power-up key.
CharacterData Fighter(int hp, int atk, int def, std::string func = {}) {
    CharacterData c;
    c.charHP = hp;
    c.charATK = atk;
    c.charDEF = def;
    c.charFUNC = std::move(func);
    return c;
}

// Growth counts the levels above the first, so at level 1 the multiplier drops out. At level 3
// with multiplier 4, health is (100 + 4) x 2 + 400 = 608 and defence is 360 / 400 x 0.25 = 0.225;
// the power-up then makes them 729.6 and 0.2475.
TEST(FighterStats, PlayerHealthAndDefenceByLevelAndPowerUp) {
    struct Case {
        const char* what;
        int level, multiplier;
        const char* powerUp;  // null: none
        float health, defense;
    };
    // Robot: HP 400, DEF 320.
    const Case cases[] = {
        {"level 1 is the table's own values, defence DEF / 1600", 1, 0, nullptr, 400, 320.0f / 1600},
        {"level 1 ignores the multiplier", 1, 9, nullptr, 400, 0.2f},
        {"level 3, multiplier 4", 3, 4, nullptr, (400 * 0.25f + 4) * 2 + 400,
         ((320 * 0.05f + 4) * 2 + 320) / 400 * 0.25f},
        {"power-up percentages apply after the level", 3, 4, "PWR_DEF_10_HP_20", ((400 * 0.25f + 4) * 2 + 400) * 1.2f,
         ((320 * 0.05f + 4) * 2 + 320) / 400 * 0.25f * 1.1f},
        {"only HP", 1, 0, "PWR_HP_50", 600, 0.2f},
        {"a key without a value and other keys are ignored", 1, 0, "PWR_ATK_10_DEF", 400, 0.2f},
        {"a value that is no number is ignored", 1, 0, "PWR_HP_lots", 400, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null key must not reach std::string, so an empty one stands in for it, and the record
        // is passed on only when the case names a power-up.
        const CharacterData powerUp = Fighter(0, 0, 0, c.powerUp ? c.powerUp : "");
        const PlayerStats stats =
            PlayerStatsFor(Fighter(400, 40, 320), c.level, c.multiplier, c.powerUp ? &powerUp : nullptr);
        EXPECT_FLOAT_EQ(stats.health, c.health);
        EXPECT_FLOAT_EQ(stats.defense, c.defense);
    }
}

// Each level above the first adds a share of the table value plus the multiplier. For health 60 at
// level 5 with multiplier 4 that is (3 + 4) x 4 + 60 = 88. Defence 450 grows to 556, which holds
// one whole 400 and so gives 0.25.
TEST(FighterStats, EnemyStatisticsRoundUpAndDefenceIsWholeQuarters) {
    struct Case {
        int hp, atk, def, level, multiplier;
        int health, attack;
        float defense;
    };
    const Case cases[] = {
        {60, 10, 450, 1, 7, 60, 10, 0.25f},  // level 1: the table's values, defence floor(450 / 400) x 0.25
        {60, 10, 399, 1, 0, 60, 10, 0.0f},   // below 400: no defence
        {60, 10, 1200, 1, 0, 60, 10, 0.75f},
        {61, 11, 380, 3, 2, 72, 17, 0.25f},  // 71.1 -> 72, 16.54 -> 17, 422 / 400 -> 1
        {60, 10, 450, 5, 4, 88, 29, 0.25f},
        {60, 10, 1590, 5, 6, 96, 37, 1.0f},  // (79.5 + 6) x 4 + 1590 = 1932 -> 4 quarters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.atk << "/" << c.def << " at level " << c.level);
        const EnemyStats stats = EnemyStatsFor(Fighter(c.hp, c.atk, c.def), c.level, c.multiplier);
        EXPECT_EQ(stats.health, c.health);
        EXPECT_EQ(stats.attack, c.attack);
        EXPECT_FLOAT_EQ(stats.defense, c.defense);
    }
}

TEST(FighterStats, DamageTakenAndIdsFromNames) {
    EXPECT_FLOAT_EQ(DamageTaken(40, 0.05f), 38);
    EXPECT_FLOAT_EQ(DamageTaken(40, 0), 40);
    struct Case {
        const char* name;
        std::optional<int> id;
    };
    // The number after the underscore may be negative, but everything there has to belong to it: a
    // missing number or a trailing letter gives no id.
    const Case cases[] = {{"Enemy_12", 12},           {"BOSS_-1", -1},
                          {"Enemy", std::nullopt},    {"Enemy_", std::nullopt},
                          {"Enemy_3x", std::nullopt}, {"SPAWN_4", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(IdFromName(c.name), c.id) << c.name;
}

}  // namespace
}  // namespace vexor
