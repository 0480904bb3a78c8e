/*
 * Applies the game's progress rules to a `PlayerData` in memory: unlocking and refilling
 * characters, spending city energy, opening map slots and awarding experience. A rule that can
 * refuse tests its conditions before it writes, so a refusal leaves the player unchanged. Map
 * opening is layered: `UnlockMapsByStars` asks `MapSlotUnlocks`, which asks `MapMeetsUnlockRule`.
 * The current time comes in as an argument, and nothing is kept between calls.
 */
#include "game/progress/progress_rules.h"

#include <cmath>

namespace vexor {

void UnlockCharacter(PlayerData& player, std::string_view cid, engine::DateTime now) {
    player.VexorSetUnlocked(cid, true, now);
    player.VexorSetEnergy(cid, 3);
    player.VexorSeGymEnergy(cid, 3);
}

RefillOutcome RefillCharacter(PlayerData& player, std::string_view cid, engine::DateTime now) {
    // Only the dates count, not the hours: a last scan at 23:50 allows a refill at 00:05. A last
    // scan dated after `now` also answers `AlreadyToday`.
    if (player.VexorGetLastScan(cid).Date() >= now.Date()) return RefillOutcome::AlreadyToday;
    player.VexorSetEnergy(cid, 3);
    player.VexorSetLastScan(cid, now);
    return RefillOutcome::Refilled;
}

std::string RefillMessage(std::string_view displayName, RefillOutcome outcome) {
    const std::string name(displayName);
    if (outcome == RefillOutcome::Refilled)
        return "Kamu berhasil mengisi energy \n<color=#67DDFF><size=+10>" + name + "</size></color>";
    return "Hari ini kamu sudah mengisi energy \n<color=#67DDFF><size=+10>" + name +
           "</size></color> \n \nIsilah kembali esok hari!";
}

bool CanEnterCity(const PlayerData& player, std::string_view robotCid, std::string_view powerUpCid) {
    // Tested with `<= 0` because `VexorReduceEnergy` has no lower clamp. An unknown id reads as 0
    // and is refused too.
    if (player.VexorGetEnergy(robotCid) <= 0) return false;
    return powerUpCid.empty() || player.VexorGetEnergy(powerUpCid) > 0;
}

bool SpendCityEnergy(PlayerData& player, std::string_view robotCid, std::string_view powerUpCid) {
    // Both characters are checked before either pays, so a power-up without energy does not cost
    // the robot its own.
    if (!CanEnterCity(player, robotCid, powerUpCid)) return false;
    player.VexorReduceEnergy(robotCid);
    if (!powerUpCid.empty()) player.VexorReduceEnergy(powerUpCid);
    return true;
}

bool IsDailyRefillDue(std::string_view storedDate, engine::DateTime today) {
    const auto blank = storedDate.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank) return true;
    const auto date = engine::DateTime::Parse(storedDate);
    return !date || date->Date() < today.Date();
}

void ApplyDailyGymRefill(PlayerData& player) {
    for (int map = 0; map < PlayerData::kMapSlots; ++map) {
        player.MapSetGymEnergy(map, 3);
        player.MapSetMiniGameEnergy(map, 3);
    }
    for (auto& [cid, data] : player.kivetsDatas)
        data.gymEnergy = 3;
}

bool MapMeetsUnlockRule(const PlayerMainMapData& map) {
    // Each comparison adds 0 or 1: stars 3, 2, 0 give 2, which is enough, but a mini-game star of
    // 1 still fails the rule.
    const int strong = (map.bosBattleStar01 >= 2) + (map.bosBattleStar02 >= 2) + (map.bosBattleStar03 >= 2);
    return strong >= 2 && map.vexorMiniGameStar >= 2;
}

bool MapSlotUnlocks(const PlayerData& player, int slot) {
    if (slot < 0 || slot >= PlayerData::kMapSlots) return false;
    const auto& maps = player.mainMapData;
    if (slot == 0 || maps[static_cast<std::size_t>(slot)].mapUnlocked) return true;
    if (slot < PlayerData::kMapSlots - 1) return MapMeetsUnlockRule(maps[static_cast<std::size_t>(slot) - 1]);
    for (int i = 0; i < PlayerData::kMapSlots - 1; ++i)
        if (!MapMeetsUnlockRule(maps[static_cast<std::size_t>(i)])) return false;
    return true;
}

bool UnlockMapsByStars(PlayerData& player) {
    bool changed = false;
    for (int i = 0; i < PlayerData::kMapSlots; ++i) {
        auto& map = player.mainMapData[static_cast<std::size_t>(i)];
        // `MapSlotUnlocks` reads the stars of other slots, not their unlocked flags, so one call
        // can open several slots and the loop order does not matter.
        if (map.mapUnlocked || !MapSlotUnlocks(player, i)) continue;
        map.mapUnlocked = true;
        changed = true;
    }
    return changed;
}

ExperienceAward AwardExperience(PlayerData& player, std::string_view cid, float amount,
                                std::span<const int> expTreshold, LevelUpExperience variant) {
    ExperienceAward award;
    PlayerVexorData* robot = player.kivetsDatas.Find(cid);
    if (!robot || !robot->unlocked) return award;
    const int level = robot->lv;
    // The level is used directly as the index, so a level 10 robot needs a table of at least 11
    // entries.
    if (level < 0 || static_cast<std::size_t>(level) >= expTreshold.size()) return award;
    const float threshold = static_cast<float>(expTreshold[static_cast<std::size_t>(level)]);
    if (level > kTopLevel - 1) {
        award.total = static_cast<float>(robot->exp);
        award.progress = threshold > 0 ? award.total / threshold * 100.0f : 0.0f;
        return award;
    }
    award.awarded = true;
    award.total = static_cast<float>(robot->exp) + amount;
    const int rounded = static_cast<int>(std::nearbyint(award.total));  // Half to even, as the results show it.
    // With 80 experience, an amount of 30 and a threshold of 100, the level rises by one and
    // `total` reports 110; `Reset` stores 0, `KeepTotal` stores 110.
    if (award.total >= threshold) {
        award.levelUp = true;
        robot->lv = level + 1;
        robot->exp = variant == LevelUpExperience::Reset ? 0 : rounded;
        award.progress = 0;
    } else {
        robot->exp = rounded;
        award.progress = threshold > 0 ? award.total / threshold * 100.0f : 0.0f;
    }
    return award;
}

}  // namespace vexor
