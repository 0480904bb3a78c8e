/*
 * Brings a runtime to a settled main menu by walking the game's scenes in order: start-up,
 * loading, then the menu, with the game master's loaded objects filled in by hand in between.
 * Benchmarks then step or read the public `rt`. Files go to a temporary folder named after the
 * process, and the notification center is shared, so keep one MainMenu alive at a time.
 */
#pragma once

// The main menu as the game builds it, for the benchmarks that measure drawing it.

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/city_with_enemies.h"
#include "engine/assets/asset.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/progress/character_list.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/main_menu_scene.h"

namespace vexor_bench {

/// The main menu as a returning player sees it, its first panel open.
class MainMenu {
public:
    MainMenu() {
        using namespace vexor;
        folder_ = std::filesystem::temp_directory_path() / ("vexor-menu-bench-" + std::to_string(::getpid()));
        DvNotificationCenter::instance().Reset();
        rt.AddService<engine::DataFolders>("vexor-bench", folder_ / "packaged").SetPrivateFolder(folder_ / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        // A fixed time, so that what the menu shows does not depend on the day of the run.
        calendar.SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Prefs>(folder_ / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Device>();
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        // Registered without a builder: the scene has its name and index but adds no objects here.
        rt.RegisterScene("Login_Scene", 1, nullptr);
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, BuildMainMenuScene);
        rt.RegisterTemplate("PoseModel", [](engine::Runtime& r) { return r.CreateGameObject("pose"); });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        // Read only after the start-up scene has run its frames, and used below without a null
        // check.
        GameMaster* master = GameMaster::instance;
        if (auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), nullptr)) {
            // Has to come before `*data` is moved from below. A character with charCID "A" is
            // stored under "A_POSE".
            for (const CharacterData& c : data->characterDatas)
                master->loadedObjects[c.charCID + "_POSE"] = vexor_bench::Template("PoseModel");
            master->loadedObjects["GameData"] =
                engine::Asset::Of<GameDataSO>("data", std::make_shared<const GameDataSO>(std::move(*data)));
        }
        rt.LoadScene("Loading_Scene");
        Frames(1);
        rt.LoadScene("MainMenu_Scene");
        Frames(60);
    }
    ~MainMenu() {
        vexor::DvNotificationCenter::instance().Reset();
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(1.0 / 60);
    }

    engine::Runtime rt;

private:
    std::filesystem::path folder_;
};

}  // namespace vexor_bench
