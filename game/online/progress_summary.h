#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vexor {

class PlayerData;

/// The stars of one map slot, as the summary reports them.
struct MapSlotStars {
    int gymStar = 0;
    int miniGameStar = 0;
    std::array<int, 3> bossStars{};
};

/// The progress summary text of command 20003: "appVersion_<v>|saveDataVersion_<v>|", then per map slot 0 to 3
/// "map0<m>_<gym>_<mini-game>_<boss 1>_<boss 2>_<boss 3>|", then per character in the given order "<id>_<level>|".
std::string BuildProgressSummary(int appVersion, int saveDataVersion, const std::array<MapSlotStars, 4>& mapSlots,
                                 const std::vector<std::pair<std::string, int>>& characters);
/// The same from the player's progress: its map slots and its characters in their fixed order.
std::string BuildProgressSummary(int appVersion, int saveDataVersion, const PlayerData& player);

}  // namespace vexor
