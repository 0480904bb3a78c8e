#pragma once

namespace vexor {

/// Progress of one map slot (0 to 2: the city maps; their gym fields are the dance, pump-up and chain-reaction
/// gyms).
struct PlayerMainMapData {
    bool mapUnlocked = false;
    int bosBattleStar01 = 0;
    int bosBattleStar02 = 0;
    int bosBattleStar03 = 0;
    int vexorGymStar = 0;
    int vexorGymEnergy = 0;
    bool vexorGymUnlocked = false;
    int vexorMiniGameStar = 0;
    int vexorMiniGameEnergy = 0;
    bool operator==(const PlayerMainMapData&) const = default;
};

}  // namespace vexor
