/*
 * Registers a builder for each entry of the game's scene table, under that entry's name and build
 * index. The table decides which scenes exist; the local map just supplies builders, and a name it
 * lacks gets a plain titled scene with a way back to the menu. Nothing is built at registration,
 * as the builders are stored in the runtime for later.
 */
#include "game/scenes/game_scenes.h"

#include <functional>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"
#include "game/scenes/final_battle_scene.h"
#include "game/scenes/city_race_scene.h"
#include "game/scenes/funzone_scene.h"
#include "game/scenes/city_scene.h"
#include "game/scenes/gym_scenes.h"
#include "game/scenes/loading_scene.h"
#include "game/scenes/login_scene.h"
#include "game/scenes/main_menu_scene.h"
#include "game/scenes/scan_kivets_scene.h"
#include "game/scenes/scan_poster_scene.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/start_up_scene.h"
#include "game/scenes/twod_scenes.h"

namespace vexor {

// The listener keeps a reference to the runtime, which must therefore outlive the button.
void BuildStandInScene(engine::Runtime& runtime, std::string_view sceneName) {
    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    canvas->AddComponent<engine::UIRect>();
    runtime.CreateGameObject("SceneTitle", canvas)->AddComponent<engine::UIText>()->SetText(std::string(sceneName));
    engine::GameObject* back = runtime.CreateGameObject("Kembali", canvas);
    back->AddComponent<engine::UIRect>();
    runtime.CreateGameObject("Label", back)->AddComponent<engine::UIText>()->SetText("Kembali");
    back->AddComponent<engine::UIButton>()->onClick.AddListener([&runtime] {
        // With a game master, the target is stored before the loading scene is requested, so it is
        // in place when that scene starts. Without one there is nowhere to store it, and the menu
        // is loaded directly.
        if (GameMaster* master = GameMaster::instance) {
            master->nextSceneName = "MainMenu_Scene";
            runtime.LoadScene("Loading_Scene");
        } else {
            runtime.LoadScene("MainMenu_Scene");
        }
    });
}

void RegisterGameScenes(engine::Runtime& runtime) {
    // Scenes with their own builders; the others stand in until their components exist.
    const std::map<std::string_view, std::function<void(engine::Runtime&)>> builders = {
        {"Loading_Scene", BuildLoadingScene},
        {"MainMenu_Scene", BuildMainMenuScene},
        {"StartUp_Scene", BuildStartUpScene},
        {"Login_Scene", BuildLoginScene},
        {"BrivantaGym_VexorDance", BuildDanceScene},
        {"BrivantaGym_VexorPumpUp", BuildPumpUpScene},
        {"BrivantaGym_VexorChainReaction", BuildChainReactionScene},
        {"VexorMiniGame_CityRace", BuildCityRaceScene},
        {"ScanKivets_Scene", BuildScanKivetsScene},
        {"ScanPoster_Scene", BuildScanPosterScene},
        {"FunZone_Scene", BuildFunZoneScene},
        {"VexorCoreGame_FinalBattle", BuildFinalBattleScene},
        {"VexorMiniGame_AcrobaticRace", [](engine::Runtime& rt) { BuildHillRaceScene(rt); }},
        {"VexorMiniGame_Glider", [](engine::Runtime& rt) { BuildGliderScene(rt); }},
        {"VexorCoreGame_Level1", BuildCityLevelScene},
        {"VexorCoreGame_Level2", BuildCityLevelScene},
        {"VexorCoreGame_Level3", BuildCityLevelScene},
        {"VexorMiniGame_Colloseum", BuildColloseumScene},
    };
    // A builder whose name matches no table entry is never registered, so a new scene needs its
    // table entry as well as its line in the map. Names must match exactly, including case.
    for (const SceneEntry& scene : kGameScenes) {
        const auto it = builders.find(scene.name);
        // The fallback lambda copies this owned string, because it runs after the loop has moved
        // on.
        const std::string name(scene.name);
        engine::SceneBuilder builder;
        if (it != builders.end())
            builder = it->second;
        else
            builder = [name](engine::Runtime& rt) { BuildStandInScene(rt, name); };
        runtime.RegisterScene(name, scene.buildIndex, std::move(builder));
    }
}

}  // namespace vexor
