#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexor {

class PlayerData;

/// The note a gym result keeps for a robot that is not unlocked.
inline constexpr std::string_view kGymLockedMessage =
    "Kamu harus men-unlock vexor ini terlebih dahulu untuk mendapatkan EXP";
/// The notes of the per-robot daily limit: the last counted play, and any play after it.
inline constexpr std::string_view kGymLastPlayMessage =
    "Kamu telah mencapai batas bermain Brivanta Gym sebanyak 3x untuk vexor ini pada hari ini. \n Selanjutnya, nilai "
    "XP dan Score - mu tidak akan dihitung";
inline constexpr std::string_view kGymSpentMessage =
    "Kamu telah mencapai batas bermain Brivanta Gym sebanyak 3x untuk vexor ini pada hari ini. \n Nilai XP dan Score "
    "- mu tidak akan dihitung";
/// The pump-up's gym-wide limit note.
inline constexpr std::string_view kGymWideSpentMessage =
    "Kamu telah mencapai batas bermain Brivanta Gym sebanyak 3x hari ini.Selanjutnya, nilai XP - mu tidak akan "
    "dihitung";

/// How many of the three thresholds `count` reaches or passes; thresholds need not be ascending.
int GymStars(int count, int oneStar, int twoStar, int threeStar);

/// A gym play's outcome before and after the daily limit.
struct GymOutcome {
    int stars = 0;
    int score = 0;
    int exp = 0;  ///< Experience gained.
    int level = 0;
    float expPercent = 0;
    bool hasMessage = false;
    std::string message;
};

/// Stars give score 500 and experience 125 each; the per-robot daily limit (`gymEnergy`) then decides what counts:
/// a locked robot keeps its score and gains nothing; a robot with no play left scores 0 and gains nothing; the last
/// counted play keeps its note. A counted play uses one of the robot's plays. The level step follows
/// (`GymLevelStep`). Changes progress in memory only; the caller saves.
GymOutcome ApplyRobotGymLimit(PlayerData& data, std::string_view cid, int stars, const std::vector<int>& expTreshold);

/// The pump-up's rule: the gym's own three plays a day in map record `mapIndex`; the score always stays.
GymOutcome ApplyGymWideLimit(PlayerData& data, std::string_view cid, int mapIndex, int stars,
                             const std::vector<int>& expTreshold);

/// Adds `gained` to the robot's experience up to level 10: reaching the level's threshold raises the level with
/// experience 0 (the surplus is dropped) and percentage 0; otherwise the percentage of the threshold is answered.
/// A CID without progress reads level 0 and experience 0 and stores nothing. A threshold table too short for the
/// level, or a threshold of 0 or less, raises the level at once rather than dividing by it.
void GymLevelStep(PlayerData& data, std::string_view cid, int gained, const std::vector<int>& expTreshold,
                  GymOutcome& outcome);

}  // namespace vexor
