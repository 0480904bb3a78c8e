#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/asset_catalogue.h"
#include "engine/assets/content_builder.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/ui/ui_query.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/information_window_data.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/loading_scene.h"
#include "tests/engine/platform/temp_folder.h"
#include "tests/support/step_until.h"

namespace vexor::testing {

/// A content folder built in the test: labels of data assets (JSON) and sounds of a chosen size.
struct TestContent {
    explicit TestContent(const std::filesystem::path& root) : source(root / "source"), built(root / "built") {
        std::filesystem::create_directories(source);
    }

    /// A data asset whose file is `bytes` long (at least its JSON frame), its text told apart by `tag`.
    void AddData(const std::string& label, const std::string& name, const std::string& tag, std::size_t bytes = 0) {
        std::string text = R"({"tag": ")" + tag + R"(", "pad": ")";
        const std::string end = "\"}";
        if (bytes > text.size() + end.size()) text += std::string(bytes - text.size() - end.size(), 'x');
        text += end;
        const std::string file = "data/" + label + "_" + name + ".json";
        std::filesystem::create_directories(source / "data");
        engine::testing::WriteText(source / file, text);
        Label(label).push_back({{"name", name}, {"kind", "data"}, {"file", file}});
    }
    /// A sound of exactly `bytes` bytes.
    void AddSound(const std::string& label, const std::string& name, std::size_t bytes) {
        std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt ";
        wav += std::string(bytes - wav.size(), 's');
        const std::string file = "audio/" + label + "_" + name + ".wav";
        std::filesystem::create_directories(source / "audio");
        engine::testing::WriteText(source / file, wav);
        Label(label).push_back({{"name", name}, {"kind", "audio"}, {"file", file}});
    }
    nlohmann::json& Label(const std::string& label) {
        for (auto& l : labels)
            if (l["label"] == label) return l["assets"];
        labels.push_back({{"label", label}, {"assets", nlohmann::json::array()}});
        return labels.back()["assets"];
    }
    engine::ContentBuildReport Build() {
        engine::testing::WriteText(source / "catalogue.json", nlohmann::json{{"labels", labels}}.dump(2));
        engine::ContentBuildOptions options;
        options.sourceFolder = source;
        options.outFolder = built;
        report = engine::BuildContent(options);
        return report;
    }
    /// The built file name of an asset.
    std::string File(const std::string& label, const std::string& name) const {
        for (const auto& l : report.manifest.labels)
            if (l.label == label)
                for (const auto& a : l.assets)
                    if (a.name == name) return a.file;
        ADD_FAILURE() << "no built asset " << label << "/" << name;
        return {};
    }

    std::filesystem::path source;
    std::filesystem::path built;
    nlohmann::json labels = nlohmann::json::array();
    engine::ContentBuildReport report;
};

/// A game master in a fresh runtime with an asset catalogue over a built content folder, the real loading scene
/// and empty target scenes; records what the loading scene posts and which scenes load.
class LoadingSceneFixture : public ::testing::Test {
protected:
    /// The content every test starts from; a test may add to it before `Open`.
    void DefaultContent() {
        content.AddData("MainMenu_Scene", "Shared", "menu");
        content.AddData("MainMenu_Scene", "MenuThing", "menu", 3000);
        content.AddData("Vexor3D_Pose", "Shared", "pose");
        content.AddData("Vexor3D_Pose", "VXR_TEST_POSE", "pose", 2000);
        content.AddData("ScanKivets_Scene", "ScanThing", "scan", 1000);
        content.AddData("VXR_TEST", "VXR_TEST", "model", 4000);
        content.AddData("Vexor3D_RacingCar", "Car", "car", 1500);
        content.AddData("VexorCoreGame_Level1", "Level1Map", "level1", 5000);
        content.AddData("VexorMiniGame_CityRace", "Track", "race", 2500);
        content.AddData("IMG_SMALL", "IMG_SMALL", "small");
        content.AddData("IMG_LARGE", "IMG_LARGE", "large");
        content.AddData("Vexor_Frames", "FRAME_VXR_TEST", "frame");
        content.AddData("BrivantaGym_VexorChainReaction", "ChainPuzzles", "puzzles");
    }

    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        auto& center = DvNotificationCenter::instance();
        center.AddObserver(DvHandler::Of<&LoadingSceneFixture::OnStatus>(this), DvMessageCenter::LOADING_STATUS_UPDATE);
        center.AddObserver(DvHandler::Of<&LoadingSceneFixture::OnPercentage>(this),
                           DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
        center.AddObserver(DvHandler::Of<&LoadingSceneFixture::OnContent>(this),
                           DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        center.AddObserver(DvHandler::Of<&LoadingSceneFixture::OnWindowState>(this),
                           DvMessageCenter::INFOWINDOW_STATE_UPDATE);
        rt.AddService<engine::DataFolders>("vexor-loading-test", temp / "packaged").SetPrivateFolder(temp / "private");
        rt.AddService<engine::Calendar>(rt.clock()).SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Device>();
        rt.AddService<engine::Random>(7);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Login_Scene", 1, [](engine::Runtime&) {});
        rt.RegisterScene("Loading_Scene", 2, BuildLoadingScene);
        int index = 3;
        for (const char* name : {"MainMenu_Scene", "ScanKivets_Scene", "VexorCoreGame_Level1", "VexorMiniGame_CityRace",
                                 "BrivantaGym_VexorChainReaction"})
            rt.RegisterScene(name, index++, [](engine::Runtime&) {});
        rt.AddSceneLoadedCallback([this](const engine::SceneInfo& scene) { scenes.push_back(scene.name); });
        DefaultContent();
    }

    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
    }

    /// Builds the content, adds the catalogue over it and starts the game master in the login scene.
    /// With `location`, the catalogue reads that built content instead.
    void Open(std::size_t folderBytesPerFrame = 32 * 1024 * 1024, std::string location = {}) {
        if (location.empty()) {
            const auto report = content.Build();
            ASSERT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors.front());
            location = content.built.string();
        }
        engine::AssetCatalogueSettings settings;
        settings.cacheFolder = temp / "private" / "asset_cache";
        settings.sources.folderBytesPerFrame = folderBytesPerFrame;
        catalogue = &rt.AddService<engine::AssetCatalogue>(rt, settings);
        auto init = catalogue->Initialize(location);
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        vexor::test::StepUntil([&] { return init->IsDone(); },
                               [&] {
                                   catalogue->WaitForActivity(std::chrono::milliseconds(20));
                                   Frames(1);
                               });
        ASSERT_TRUE(init->Succeeded()) << init->error();
        ASSERT_NE(GameMaster::instance, nullptr);
        master = GameMaster::instance;
        master->selectedCID = "VXR_TEST";
        master->selectedCharImg = "IMG_SMALL";
        master->selectedCharImgLarge = "IMG_LARGE";
        Enter("Login_Scene");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    /// Loads a scene directly, as the scene a later change leaves.
    void Enter(const std::string& scene) {
        rt.LoadScene(scene);
        Frames(2);
        ASSERT_EQ(rt.activeScene().name, scene);
    }
    /// A dialog of the loading scene is waiting for an answer.
    bool DialogWaiting() const { return windowShown && !dialogs.empty() && dialogs.back().questionID != 0; }
    /// Changes scene the way every controller does and steps until the target is active or a dialog waits.
    bool Go(const std::string& target, int maxFrames = 20000) {
        Clear();
        master->nextSceneName = target;
        rt.LoadScene("Loading_Scene");
        return RunUntilSettled(target, maxFrames);
    }
    bool RunUntilSettled(const std::string& target, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            rt.Step(1.0 / 60);
            // Over the network, a frame first waits (up to 20 ms) for news, so simulated time runs slower than the
            // transfers even on a loaded machine and the slow-download notice stays a matter of simulated time.
            if (catalogue && catalogue->HasPendingWork()) catalogue->WaitForActivity(std::chrono::milliseconds(20));
            if (rt.activeScene().name == target && !rt.IsLoadPending()) return true;
            if (DialogWaiting()) return false;
        }
        ADD_FAILURE() << "neither " << target << " nor a dialog after " << maxFrames << " frames";
        return false;
    }
    /// Presses button A (0) or B (1) of the window shown.
    void Answer(int button) {
        const std::string path = std::string("Canvas/InformationWindow/Window/Buttons/") + (button == 0 ? "A" : "B");
        ASSERT_TRUE(engine::UIQuery::Press(rt, path)) << path;
    }
    void Clear() {
        statuses.clear();
        percentages.clear();
        dialogs.clear();
        scenes.clear();
    }
    bool HasStatus(const std::string& status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::string Registry(const std::string& key) const {
        const auto it = master->loadedObjects.find(key);
        if (it == master->loadedObjects.end()) return "missing";
        const auto* data = it->second.As<engine::DataAsset>();
        return data ? nlohmann::json::parse(data->json).value("tag", "?") : "not data";
    }
    /// Changes a cached data file's tag to "evil", keeping its size, so only its hash tells.
    static void TamperSameSize(const std::filesystem::path& file) {
        std::string text = engine::testing::ReadText(file);
        const auto at = text.find("\"tag\": \"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 8, 4, "evil");
        engine::testing::WriteText(file, text);
    }
    std::filesystem::path CacheFile(const std::string& label, const std::string& name) const {
        return catalogue->cacheFolder() / content.File(label, name);
    }

    void OnStatus(DvSender, const DvPayload& e) { statuses.push_back(*e.TryGet<std::string>()); }
    void OnPercentage(DvSender, const DvPayload& e) {
        percentages.push_back({statuses.empty() ? "" : statuses.back(), *e.TryGet<float>()});
    }
    void OnContent(DvSender, const DvPayload& e) { dialogs.push_back(*e.GetRecord<InformationWindowData>()); }
    void OnWindowState(DvSender, const DvPayload& e) { windowShown = *e.TryGet<bool>(); }

    struct Percentage {
        std::string phase;  ///< The last status posted before it.
        float value;
    };

    engine::testing::TempFolder temp;
    TestContent content{temp.path()};
    engine::Runtime rt;
    engine::AssetCatalogue* catalogue = nullptr;
    GameMaster* master = nullptr;
    std::vector<std::string> statuses;
    std::vector<Percentage> percentages;
    std::vector<InformationWindowData> dialogs;
    std::vector<std::string> scenes;
    bool windowShown = false;
};

}  // namespace vexor::testing
