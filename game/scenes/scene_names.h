#pragma once

#include <array>
#include <string_view>

namespace vexor {

/// Every scene of the game with its build index (the index music clips and the loading scene's tables use).
struct SceneEntry {
    std::string_view name;
    int buildIndex;
};

inline constexpr std::array<SceneEntry, 18> kGameScenes = {{
    {"StartUp_Scene", 0},
    {"Login_Scene", 1},
    {"Loading_Scene", 2},
    {"MainMenu_Scene", 3},
    {"ScanKivets_Scene", 4},
    {"ScanPoster_Scene", 5},
    {"FunZone_Scene", 6},
    {"VexorCoreGame_Level1", 7},
    {"VexorCoreGame_Level2", 8},
    {"VexorCoreGame_Level3", 9},
    {"VexorMiniGame_CityRace", 10},
    {"VexorMiniGame_Colloseum", 11},
    {"VexorMiniGame_AcrobaticRace", 12},
    {"BrivantaGym_VexorDance", 13},
    {"BrivantaGym_VexorPumpUp", 14},
    {"BrivantaGym_VexorChainReaction", 15},
    {"VexorCoreGame_FinalBattle", 16},
    {"VexorMiniGame_Glider", 17},
}};

/// The build index of a scene of the game; -1 for any other name.
constexpr int SceneBuildIndex(std::string_view name) {
    for (const auto& scene : kGameScenes)
        if (scene.name == name) return scene.buildIndex;
    return -1;
}

}  // namespace vexor
