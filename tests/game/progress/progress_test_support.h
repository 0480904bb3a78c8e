#pragma once

#include "game/progress/character_list.h"
#include "game/progress/player_data.h"

namespace vexor::test {

/// A player with every character of the built-in order at fresh-record values and the new-player map slots.
inline PlayerData FreshPlayer() {
    PlayerData player;
    const auto& list = CharacterList::Builtin();
    for (const auto& id : list.ids()) {
        PlayerVexorData data;
        data.gymEnergy = 0;
        data.energy = list.IsStarter(id) ? 1 : 0;
        player.kivetsDatas.Add(id, data);
    }
    for (auto& map : player.mainMapData) {
        map.vexorGymEnergy = 3;
        map.vexorMiniGameEnergy = 3;
    }
    player.mainMapData[0].mapUnlocked = true;
    player.mainMapData[0].vexorGymUnlocked = true;
    return player;
}

}  // namespace vexor::test
