#pragma once

#include <string>
#include <vector>

#include "game/progress/save_data.h"

/// Records the save tests and benchmarks share.
namespace vexor::testing {

inline constexpr const char* kZeroDate = "0001-01-01 00:00:00";

/// 55 characters in the fixed kinds order: 29 robots, 10 bosses, 16 humans.
inline std::vector<std::string> SampleCharacterIds() {
    std::vector<std::string> ids;
    for (int i = 1; i <= 29; ++i)
        ids.push_back("VXR_ROBOT_" + std::to_string(i));
    for (int i = 1; i <= 9; ++i)
        ids.push_back("BOS_VILLAIN_" + std::to_string(i));
    ids.insert(ids.begin() + 33, "BOS_MORDAK");
    for (int i = 1; i <= 16; ++i)
        ids.push_back("CHR_HUMAN_" + std::to_string(i));
    return ids;
}

/// A played-through record with no member at its new value: every third character unlocked with its own scan date,
/// extreme and negative numbers, non-ASCII text, a text over 127 bytes (two-byte length prefix) and texts that repeat.
inline SaveData FullSaveData() {
    SaveData data = SaveData::New(SampleCharacterIds(), "2031-05-17 18:42:07", kZeroDate);
    data._saveVersion = 5;
    data._gID = "G-00042917";
    data._playerName = "Sari \xC3\x87" "elik \xE2\x98\x85 \xE6\xBC\xA2\xE5\xAD\x97";
    data._playerEmail = std::string(140, 's') + "@contoh.co.id";
    data._playerAge = 11;
    data._registerAsContestant = true;
    for (std::size_t i = 0; i < data._kivetsID.size(); ++i) {
        const bool unlocked = i % 3 == 0;
        data._unlockedKivets[i] = unlocked;
        data._sendedKivets[i] = i % 7 == 2;
        data._vexorEnergy[i] = static_cast<int>(i % 4);
        data._vexorGYM[i] = static_cast<int>(3 - i % 4);
        data._vexorLV[i] = static_cast<int>(1 + i % 10);
        data._vexorEXP[i] = static_cast<int>(i * 131) - 900;
        if (unlocked) {
            data._lastScanned[i] = "2031-0" + std::to_string(1 + i % 5) + "-" + std::to_string(10 + i % 18) +
                                   " 07:" + std::to_string(10 + i % 50) + ":00";
        }
    }
    data._vexorEXP[1] = 2147483647;
    data._vexorEXP[2] = -2147483647 - 1;
    data._unlockedMap = {true, true, false, true};
    data._bosBattleStar01 = {3, 2, 1, 0};
    data._bosBattleStar02 = {0, 1, 2, 3};
    data._bosBattleStar03 = {2, 3, 0, -1};
    data._vexorGymStar = {1, 1, 2, 2};
    data._vexorGymEnergy = {0, 1, 2, 3};
    data._vexorGymUnlocked = {true, false, true, false};
    data._vexorMiniGameStar = {2, 0, 0, 1};
    data._vexorMiniGameEnergy = {3, 3, 2, 1};
    return data;
}

}  // namespace vexor::testing
