#include <benchmark/benchmark.h>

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
#include "engine/render/draw_snapshot.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/progress/character_list.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/main_menu_scene.h"
#include "tests/support/allocation_counter.h"

namespace {

/// The main menu as a returning player sees it, its first panel open.
class MainMenu {
public:
    MainMenu() {
        using namespace vexor;
        folder_ = std::filesystem::temp_directory_path() / ("vexor-menu-bench-" + std::to_string(::getpid()));
        DvNotificationCenter::instance().Reset();
        rt.AddService<engine::DataFolders>("vexor-bench", folder_ / "packaged").SetPrivateFolder(folder_ / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        calendar.SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Prefs>(folder_ / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Device>();
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Login_Scene", 1, nullptr);
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, BuildMainMenuScene);
        rt.RegisterTemplate("PoseModel", [](engine::Runtime& r) { return r.CreateGameObject("pose"); });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        GameMaster* master = GameMaster::instance;
        if (auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), nullptr)) {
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

/// Building the draw snapshot of a loaded scene, frame after frame, into the storage of the frame before, as the
/// renderer does; the scene runs a frame between two snapshots (not timed). Reports the heap allocations per
/// snapshot and what a snapshot holds.
void MeasureSnapshots(benchmark::State& state, engine::Runtime& rt) {
    engine::DrawSnapshot snapshot;
    engine::BuildDrawSnapshot(rt, snapshot);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rt.Step(1.0 / 60);
        state.ResumeTiming();
        allocations += support::AllocationsDuring([&] { engine::BuildDrawSnapshot(rt, snapshot); });
        ++frames;
        benchmark::DoNotOptimize(snapshot.ui.data());
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["meshes"] = static_cast<double>(snapshot.meshes.size());
    state.counters["ui_items"] = static_cast<double>(snapshot.ui.size());
}

void BM_DrawSnapshotMainMenu(benchmark::State& state) {
    MainMenu menu;
    MeasureSnapshots(state, menu.rt);
}
BENCHMARK(BM_DrawSnapshotMainMenu)->Unit(benchmark::kMicrosecond);

void BM_DrawSnapshotCity(benchmark::State& state) {
    vexor_bench::CityWithEnemies city(static_cast<int>(state.range(0)));
    MeasureSnapshots(state, city.rt);
    state.counters["enemies"] = city.active;
}
BENCHMARK(BM_DrawSnapshotCity)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
