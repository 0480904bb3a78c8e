/*
 * Prepares a running game for the menu tests and offers the steps they share. SetUp builds the
 * services and scenes inside rt, starts the first scene until a GameMaster with player data
 * exists, and fills its registry with content. EnterMenu then goes through the loading scene into
 * the real menu, where Press, Shown and WindowText act on objects by path. Posts on the
 * process-wide bus come back through the two observers into curtain and serverInfos. Time moves
 * only when Frames or Wait steps rt, so a test has to step before it checks a delayed effect.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui_query.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/menu/server_message_data_so.h"
#include "game/progress/character_list.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/main_menu_scene.h"

namespace vexor::testing {

/// A start-up scene with a game master, the real main-menu scene, and stand-ins for where the menu leads; a data
/// folder of its own, a set calendar, prefs and a device. Records curtain and announcement posts.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep tests that run side by side in separate folders; a
        // leftover folder of the same name is removed next.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-menu-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        bus.AddObserver(DvHandler::Of<&MenuFixture::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
        bus.AddObserver(DvHandler::Of<&MenuFixture::OnServerInfo>(this), DvMessageCenter::INFOWINDOW_SERVER_INFO);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        calendar = &rt.AddService<engine::Calendar>(rt.clock());
        // This moment lies after the 2026-12-01 date that GiveContent puts on its messages, and
        // tests can move it through the calendar pointer.
        calendar->SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        prefs = &rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), *calendar);
        device = &rt.AddService<engine::Device>();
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
        // The start-up scene gets four steps before its results are read. The asserts come before
        // GiveContent because that function uses master without checking it.
        Frames(4);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->playerData);
        GiveContent();
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        // The bus outlives the fixture while the log belongs to rt, so the pointer is taken back
        // before rt is destroyed.
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Fills loadedObjects directly in place of a catalogue load. A failed assert here leaves only
    // this function, not the test that called it.
    void GiveContent() {
        std::string error;
        auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), &error);
        ASSERT_TRUE(data) << error;
        // Each character gets a pose entry under its id plus "_POSE", all sharing the one
        // PoseModel template. This loop has to run before the data is moved into the registry
        // below.
        for (const CharacterData& c : data->characterDatas)
            master->loadedObjects[c.charCID + "_POSE"] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"PoseModel", ""}));
        master->loadedObjects["GameData"] =
            engine::Asset::Of<GameDataSO>("data", std::make_shared<const GameDataSO>(std::move(*data)));
        // Both announcements start switched off, so a test that wants one calls SetMessage again
        // with the same label, which replaces the entry.
        SetMessage("ServerMessageData", false, "2026-12-01");
        SetMessage("LeaderboardMessageData", false, "2026-12-01");
    }
    /// Puts an announcement into the registry as the catalogue hands over a data asset without a decoder.
    void SetMessage(const std::string& label, bool active, const std::string& date, const std::string& text = "Halo") {
        // The date and text are pasted in as they are, so they must already be valid inside a JSON
        // string.
        messageJson_ = "{\"showServerMessage\": " + std::string(active ? "true" : "false") + ", \"messageDate\": \"" +
                       date + "\", \"hasImg\": false, \"serverInfoText\": \"" + text +
                       "\", \"serverInfoTextPos\": [1, 2, 0], \"serverInfoTextSize\": [600, 300, 0], "
                       "\"serverInfoImgPos\": [0, 0, 0], \"serverInfoImgSize\": [0, 0, 0]}";
        master->loadedObjects[label] = engine::Asset::Of<engine::DataAsset>(
            "data", std::make_shared<const engine::DataAsset>(
                        engine::DataAsset{std::string(ServerMessageDataSO::kTypeName), messageJson_}));
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // The cast drops a part frame and the two extra frames make up for it: 0.8 s gives 48 + 2 = 50
    // frames.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60) + 2); }
    /// Enters the menu as the loading scene does, and lets the first panel open.
    void EnterMenu() {
        rt.LoadScene("Loading_Scene");
        Frames(1);
        rt.LoadScene("MainMenu_Scene");
        Frames(3);
        Wait(0.8);
    }
    bool Shown(const std::string& path) const { return engine::UIQuery::IsShown(rt, path); }
    // A press that is refused fails with the path and the reason, and skips the wait. The default
    // wait gives the panel opened by the press time to appear.
    void Press(const std::string& path, double wait = 0.8) {
        const auto result = engine::UIQuery::Press(rt, path);
        ASSERT_TRUE(result) << path << ": " << result.reason;
        Wait(wait);
    }
    // A missing text object and an empty one both come back as an empty string.
    std::string WindowText() const {
        return engine::UIQuery::Text(rt, "Canvas/InformationWindow/Window/Text").value_or("");
    }
    /// The player's progress as the save file holds it.
    PlayerData Saved() {
        // Goes through the save manager instead of master->playerData, so a change that was made
        // in memory but not saved shows up as a difference.
        auto record = master->saveManager->LoadOrCreateData();
        EXPECT_TRUE(record);
        return PlayerDataFromSave(*record, nullptr);
    }

    // A post without a 32-bit integer is recorded as -1, so it still counts as a post.
    void OnCurtain(DvSender, const DvPayload& e) { curtain.push_back(e.ValueOr<std::int32_t>(-1)); }
    void OnServerInfo(DvSender, const DvPayload& e) {
        if (const auto* info = e.GetRecord<ServerInfoData>()) serverInfos.push_back(info->infoText);
    }

    std::filesystem::path folder;
    engine::Runtime rt;
    engine::Calendar* calendar = nullptr;
    engine::Prefs* prefs = nullptr;
    engine::Device* device = nullptr;
    GameMaster* master = nullptr;
    std::vector<int> curtain;
    std::vector<std::string> serverInfos;

private:
    std::string messageJson_;
};

}  // namespace vexor::testing
