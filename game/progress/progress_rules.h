#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/platform/date_time.h"
#include "game/progress/player_data.h"

namespace vexor {

/// The progress rules the games share. They change `PlayerData` in memory; saving stays with the caller.

/// First scan of a character: unlocked, last scan now, energy 3 and gym plays 3.
void UnlockCharacter(PlayerData& player, std::string_view cid, engine::DateTime now);

enum class RefillOutcome { Refilled, AlreadyToday };
/// A scan of an unlocked character refills its energy once per calendar day: when the date of its last scan is
/// before today's, energy := 3 and last scan := now.
RefillOutcome RefillCharacter(PlayerData& player, std::string_view cid, engine::DateTime now);
/// The message shown after a refill scan.
std::string RefillMessage(std::string_view displayName, RefillOutcome outcome);

/// Entering a city level: the robot needs energy left, and so does the power-up character when one is chosen
/// (`powerUpCid` empty: none). Nothing is spent when either has none.
bool CanEnterCity(const PlayerData& player, std::string_view robotCid, std::string_view powerUpCid);
/// Spends one energy of the robot and of the power-up character (when chosen); answers false and spends nothing
/// when `CanEnterCity` does not hold.
bool SpendCityEnergy(PlayerData& player, std::string_view robotCid, std::string_view powerUpCid);

/// The daily gym refill is due when the stored date ("yyyy-MM-dd") is missing, blank, unreadable, or before
/// `today`'s date.
bool IsDailyRefillDue(std::string_view storedDate, engine::DateTime today);
/// Every map slot's gym and mini-game energy := 3, every character's gym plays := 3.
void ApplyDailyGymRefill(PlayerData& player);

/// At least two of the slot's three boss stars at 2 or more and a mini-game star of 2 or more.
bool MapMeetsUnlockRule(const PlayerMainMapData& map);
/// Whether map slot `slot` is open to the player: slot 0 always; slots 1 and 2 once the slot before meets
/// `MapMeetsUnlockRule` (its stars can only be earned while it is open); the final slot (3) once slots 0 to 2 all
/// meet it; a slot already unlocked in the save stays open. Out-of-range slots are closed.
bool MapSlotUnlocks(const PlayerData& player, int slot);
/// Unlocks every locked map slot that `MapSlotUnlocks` opens; answers whether any slot changed.
bool UnlockMapsByStars(PlayerData& player);

/// What the level-up leaves as experience: the city and gym games start the new level at 0, the races keep the
/// rounded total.
enum class LevelUpExperience { Reset, KeepTotal };

struct ExperienceAward {
    bool awarded = false;  ///< False for a robot that is not unlocked, or already at the top level.
    bool levelUp = false;
    float total = 0;     ///< Experience plus the amount (the experience as it was when nothing was added).
    float progress = 0;  ///< total / threshold x 100 without a level-up, else 0.
};

inline constexpr int kTopLevel = 10;
inline constexpr const char* kExperienceNeedsUnlock =
    "Kamu harus men-unlock vexor ini terlebih dahulu untuk mendapatkan EXP";

/// Awards `amount` of experience to the robot: below the top level, total := exp + amount; reaching
/// `expTreshold[lv]` raises one level (never more); otherwise exp := total rounded half to even. A threshold table
/// without an entry for the robot's level gives no award (logged by the caller's content checks).
ExperienceAward AwardExperience(PlayerData& player, std::string_view cid, float amount,
                                std::span<const int> expTreshold, LevelUpExperience variant);

}  // namespace vexor
