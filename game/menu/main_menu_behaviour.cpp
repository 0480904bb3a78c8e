/*
 * Runs the menu from notifications. Once the game data are ready it does the once-a-visit work and
 * opens the panel recorded in mainmenuBackTo; after that, back and choice messages are interpreted
 * by panelState. Each panel or scene change is a routine that closes the curtain, waits, and only
 * then swaps what is shown. Choices made on the way to a level (map, power-up, gym scene, the
 * panel come from) are kept in the GameMaster, so StartGame can tell a city start from a gym start
 * by mainmenuLastPanel.
 */
#include "game/menu/main_menu_behaviour.h"

#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/web/http_operation.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/server_message_data_so.h"
#include "game/online/progress_summary.h"
#include "game/online/server_api.h"
#include "game/progress/progress_rules.h"
#include "game/progress/save_data_manager.h"

namespace vexor {
namespace {

// Both "last done" dates in the prefs are written in this form and handed back as text to the rule
// functions that compare them with today.
constexpr const char* kDateFormat = "yyyy-MM-dd";

// The payload defaults to an empty one; the curtain messages pass a plain integer, 0 to close and
// 1 to open.
void Post(const void* sender, DvName name, const DvPayload& e = {}) {
    DvNotificationCenter::instance().PostNotification(name, sender, e);
}

}  // namespace

void MainMenuBehaviour::Observe(bool add) {
    MainMenuBehaviour* self = this;
    auto& bus = DvNotificationCenter::instance();
    // Adding and removing walk this one table, so the two sets of handlers cannot drift apart. A
    // new message needs only a row here.
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&MainMenuBehaviour::OnGameDataReady>(self), DvMessageCenter::DATA_GAMEDATA_READY},
        {DvHandler::Of<&MainMenuBehaviour::OnChangePanel>(self), DvMessageCenter::UIBUTTON_MAINMENU_CHPANEL},
        {DvHandler::Of<&MainMenuBehaviour::OnBack>(self), DvMessageCenter::UIBUTTON_BACK_BUTTON},
        {DvHandler::Of<&MainMenuBehaviour::OnGameParam>(self), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT},
        {DvHandler::Of<&MainMenuBehaviour::OnInfoWindowResponse>(self), DvMessageCenter::UIBUTTON_INFOWINDOW_RESPONSE},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

namespace {

// An empty name means there is no such gym game. Choose asks only for 0 to 2, and StartGame and
// ChangeScene both refuse an empty name.
std::string GymScene(int p) {
    switch (p) {
        case 0:
            return "BrivantaGym_VexorDance";
        case 1:
            return "BrivantaGym_VexorPumpUp";
        case 2:
            return "BrivantaGym_VexorChainReaction";
        default:
            return {};
    }
}

// Maps without a city level give an empty name, which StartGame tests before it spends energy.
// DESERT, for example, gives "VexorCoreGame_Level3".
std::string CityScene(CoreGameMapType map) {
    switch (map) {
        case CoreGameMapType::CITY:
            return "VexorCoreGame_Level1";
        case CoreGameMapType::VILLAGE:
            return "VexorCoreGame_Level2";
        case CoreGameMapType::DESERT:
            return "VexorCoreGame_Level3";
        case CoreGameMapType::FINAL:
            return "VexorCoreGame_FinalBattle";
        default:
            return {};
    }
}

}  // namespace

// The handlers are registered even without a game master, since those that need one test for it
// themselves.
void MainMenuBehaviour::OnEnable() {
    if (GameMaster* master = GameMaster::instance) {
        master->checkedUpdate[0] = true;
        master->coreMapStatus = CoreMapStateData{};  // Entering the menu ends a city run.
    } else {
        runtime().log().Error("main menu: no game master");
    }
    Observe(true);
}

void MainMenuBehaviour::OnDisable() {
    Observe(false);
}

void MainMenuBehaviour::OnGameDataReady(DvSender, const DvPayload&) {
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("main menu: the game data are ready but there is no player data");
        return;
    }
    // The refill comes before the summary is built further down, so the report describes the
    // player data after today's refill and map unlocking.
    DailyRefill(*master);
    master->checkedUpdate[0] = true;
    // Must be set before GoToPanel below: ChangePanel opens the curtain over the main panel only
    // when this is true.
    isInit = true;
    ShowGeneralAnnouncement(*master);
    // The unlocking stands first in the condition, so it is applied in memory in every mode;
    // dravimoorMode only holds back the save.
    if (UnlockMapsByStars(*master->playerData) && !master->dravimoorMode) master->SavePlayerData();
    // Without a save manager the version comes from a default-constructed one, so the report still
    // carries a number.
    const int saveVersion =
        master->saveManager ? master->saveManager->saveDataVersion : SaveDataManager{}.saveDataVersion;
    StartRoutine(SendProgressReport(master->playerData->playerName,
                                    BuildProgressSummary(master->appVersion, saveVersion, *master->playerData)));
    GoToPanel(master->mainmenuBackTo);
}

// `today` is written only when both services exist, so callers must test the returned pointer
// before they use the date.
engine::Prefs* MainMenuBehaviour::DatedPrefs(const char* what, engine::DateTime& today) {
    auto* prefs = runtime().FindService<engine::Prefs>();
    auto* calendar = runtime().FindService<engine::Calendar>();
    if (!prefs || !calendar) {
        runtime().log().Error(std::string("main menu: no prefs or calendar, ") + what + " is skipped");
        return nullptr;
    }
    today = calendar->Today();
    return prefs;
}

void MainMenuBehaviour::DailyRefill(GameMaster& master) {
    engine::DateTime today;
    engine::Prefs* prefs = DatedPrefs("the daily refill", today);
    if (!prefs) return;
    // The stored date is what keeps the refill from repeating, as this runs each time the game
    // data are reported ready. A refill that is not due returns before anything is changed or
    // saved.
    if (!IsDailyRefillDue(prefs->GetString(kLastRefillKey), today)) return;
    runtime().log().Info("refilling gym energy");
    ApplyDailyGymRefill(*master.playerData);
    // Saved before the date is recorded: if the game stops between the two, the refill is still
    // due next time instead of being lost for the day.
    master.SavePlayerData();
    prefs->SetString(kLastRefillKey, today.Format(kDateFormat));
}

void MainMenuBehaviour::ShowGeneralAnnouncement(GameMaster& master) {
    std::string error;
    const auto asset = FindServerMessage(master.loadedObjects, "ServerMessageData", &error);
    if (!asset) {
        runtime().log().Error(error);
        return;
    }
    engine::DateTime today;
    engine::Prefs* prefs = DatedPrefs("the announcement", today);
    if (!prefs) return;
    // The seen date is consulted and written only on this path; the leaderboard's message goes
    // straight to ShowServerMessage and leaves it untouched.
    if (!ShouldShowServerMessage(*asset, prefs->GetString(kServerMessageSeenKey), today)) return;
    prefs->SetString(kServerMessageSeenKey, today.Format(kDateFormat));
    ShowServerMessage(*asset);
}

void MainMenuBehaviour::ShowServerMessage(const ServerMessageDataSO& asset) {
    Post(this, DvMessageCenter::INFOWINDOW_SERVER_INFO,
         DvPayload::Record(std::make_shared<ServerInfoData>(ServerInfoData::From(asset))));
}

// Takes its strings by value because the routine outlives the call that starts it; references to
// the caller's temporary summary would dangle after the first wait. A failure is only logged, and
// the menu does not wait for the result.
engine::Routine MainMenuBehaviour::SendProgressReport(std::string userName, std::string summary) {
    auto* api = runtime().FindService<ServerApi>();
    if (!api) {
        runtime().log().Info("infodata error no server client");
        co_return;
    }
    auto op = api->Post(api->ProgressSummary(userName, summary));
    co_await engine::WaitForOperation(op);
    if (op->Succeeded())
        runtime().log().Info("success");
    else
        runtime().log().Info("infodata error " + op->error());
}

void MainMenuBehaviour::HideAllPanels() {
    for (engine::GameObject* panel : mainMenuPanels)
        if (panel) panel->SetActive(false);
}

// panelState changes after the wait, together with the visible panel, so until the curtain has had
// its time OnBack and Choose still act for the old panel.
engine::Routine MainMenuBehaviour::ChangePanel(MenuPanelTypes type) {
    Post(this, DvMessageCenter::ENCLOSURE_STATE_UPDATE, 0);
    co_await engine::WaitForSeconds(curtainSeconds);
    HideAllPanels();
    panelState = type;
    const int index = static_cast<int>(type);
    // The range is tested before the slot is read. With an empty slot no panel is shown, yet
    // panelState has already moved to the new type.
    if (index >= 0 && index < kPanelCount && mainMenuPanels[static_cast<std::size_t>(index)])
        mainMenuPanels[static_cast<std::size_t>(index)]->SetActive(true);
    if (type == MenuPanelTypes::MAIN) {
        // Only the main panel gets its curtain opened from here, and not before the game data are
        // ready; for the other types this routine posts no opening.
        if (isInit) Post(this, DvMessageCenter::ENCLOSURE_STATE_UPDATE, 1);
    } else if (type == MenuPanelTypes::LEADER_BOARD) {
        if (GameMaster* master = GameMaster::instance) {
            std::string error;
            const auto asset = FindServerMessage(master->loadedObjects, "LeaderboardMessageData", &error);
            if (!asset)
                runtime().log().Error(error);
            else if (asset->showServerMessage)
                ShowServerMessage(*asset);
        }
    }
}

engine::Routine MainMenuBehaviour::ChangeScene(std::string scenename) {
    GameMaster* master = GameMaster::instance;
    // Both refusals come before the first write to the master, so a refused change leaves the
    // return panel, the next scene and the curtain as they were.
    if (scenename.empty()) {
        runtime().log().Warning("main menu: no scene chosen to change to; staying on the menu");
        co_return;
    }
    if (!master) {
        runtime().log().Error("main menu: no game master, cannot change scene to " + scenename);
        co_return;
    }
    // OnGameDataReady reads this on the next visit: leaving from KIVETS_DECK to scan brings the
    // player back to the deck.
    master->mainmenuBackTo = panelState;
    // Has to be stored before the load below, because LoadScene is given only the loading scene's
    // name and not the destination.
    master->nextSceneName = scenename;
    Post(this, DvMessageCenter::ENCLOSURE_STATE_UPDATE, 0);
    co_await engine::WaitForSeconds(curtainSeconds);
    HideAllPanels();
    runtime().LoadScene("Loading_Scene");
}

void MainMenuBehaviour::GoToPanel(MenuPanelTypes type) {
    StartRoutine(ChangePanel(type));
}

void MainMenuBehaviour::GoToScene(std::string scenename) {
    StartRoutine(ChangeScene(std::move(scenename)));
}

void MainMenuBehaviour::OnChangePanel(DvSender, const DvPayload& e) {
    const std::int32_t* panel = e.TryGet<std::int32_t>();
    // Numbers 0 to 7 pass, 8 is refused; the cast below relies on this test.
    if (!panel || *panel < 0 || *panel >= kPanelCount) {
        runtime().log().Warning("main menu: UIBUTTON_MAINMENU_CHPANEL without a panel number 0 to 7");
        return;
    }
    GoToPanel(static_cast<MenuPanelTypes>(*panel));
}

void MainMenuBehaviour::OnBack(DvSender, const DvPayload&) {
    switch (panelState) {
        case MenuPanelTypes::SELECT_POWERUP:
            GoToPanel(MenuPanelTypes::SELECT_MAP);
            break;
        case MenuPanelTypes::SELECT_CHARACTER:
            // The character panel is reached from both the power-up panel and the gym, so the way
            // back is the panel that Choose recorded.
            if (GameMaster::instance) GoToPanel(GameMaster::instance->mainmenuLastPanel);
            break;
        case MenuPanelTypes::SELECT_MAP:
        case MenuPanelTypes::KIVETS_DECK:
        case MenuPanelTypes::VEXOR_GYM:
        case MenuPanelTypes::LEADER_BOARD:
        case MenuPanelTypes::OPTIONS:
            GoToPanel(MenuPanelTypes::MAIN);
            break;
        default:
            break;  // On the main panel there is nowhere to go back to.
    }
}

void MainMenuBehaviour::OnGameParam(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    // The leaderboard and option panels do the same whatever the parameter; the registration button sends none.
    const bool anyParameter = panelState == MenuPanelTypes::LEADER_BOARD || panelState == MenuPanelTypes::OPTIONS;
    if (!p && !anyParameter) {
        runtime().log().Warning("main menu: UIBUTTON_GAMEPARAM_SELECT without an integer parameter");
        return;
    }
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("main menu: a choice without a game master or player data");
        return;
    }
    // A missing parameter becomes 0 here, which is harmless because the two panels that allow it
    // ignore the number.
    Choose(*master, p ? *p : 0);
}

// Relies on OnGameParam having checked the player data. The same number means something different
// on each panel, so panelState is the first switch.
void MainMenuBehaviour::Choose(GameMaster& master, int p) {
    PlayerData& player = *master.playerData;
    switch (panelState) {
        case MenuPanelTypes::MAIN:
            if (p == 0)
                GoToScene("FunZone_Scene");
            else if (p == 1)
                GoToScene("ScanPoster_Scene");
            else if (p == 2 && infoPanel)
                infoPanel->SetActive(true);
            else if (p == 3)
                GoToScene("VexorMiniGame_Glider");
            master.mainmenuLastPanel = MenuPanelTypes::MAIN;
            break;
        case MenuPanelTypes::SELECT_MAP:
            if (p >= 0) {
                // No upper limit is tested here: a number without a city level yields an empty
                // name in CityScene, and StartGame then stops before spending.
                master.selectedMap = static_cast<CoreGameMapType>(p);
                GoToPanel(MenuPanelTypes::SELECT_POWERUP);
            }
            master.mainmenuLastPanel = MenuPanelTypes::SELECT_MAP;
            break;
        case MenuPanelTypes::SELECT_POWERUP:
            if (p == 0) {
                const std::string& powerUp = master.selectedPowerUp;
                if (!powerUp.empty() && player.VexorGetEnergy(powerUp) <= 0) {
                    infoWindow.ShowInfoWindow(0, kNoPowerUpEnergy, true);
                    // Leaves the switch before mainmenuLastPanel is set, since the player stays on
                    // this panel. An empty selectedPowerUp skips the energy test and goes on
                    // without one.
                    break;
                }
                GoToPanel(MenuPanelTypes::SELECT_CHARACTER);
            } else if (p == 1) {
                master.selectedPowerUp.clear();
                GoToPanel(MenuPanelTypes::SELECT_CHARACTER);
            } else {
                GoToScene("ScanKivets_Scene");
            }
            master.mainmenuLastPanel = MenuPanelTypes::SELECT_POWERUP;
            break;
        case MenuPanelTypes::SELECT_CHARACTER:
            if (p == 0)
                StartGame(master);
            else
                GoToScene("ScanKivets_Scene");
            break;
        case MenuPanelTypes::KIVETS_DECK:
            if (p == 0) GoToScene("ScanKivets_Scene");
            master.mainmenuLastPanel = MenuPanelTypes::KIVETS_DECK;
            break;
        case MenuPanelTypes::VEXOR_GYM:
            // The gym scene waits in nextSceneName while a character is picked; 1 stores
            // "BrivantaGym_VexorPumpUp", which StartGame reads back.
            if (p >= 0 && p <= 2) master.nextSceneName = GymScene(p);
            GoToPanel(MenuPanelTypes::SELECT_CHARACTER);
            master.mainmenuLastPanel = MenuPanelTypes::VEXOR_GYM;
            break;
        case MenuPanelTypes::LEADER_BOARD:
            OpenLinkUrl(promotionSiteUrl);
            break;
        case MenuPanelTypes::OPTIONS:
            GoToScene("Login_Scene");
            break;
    }
}

// The order matters for a city level: robot energy, then scene name, then spending, then saving,
// then leaving. Each failed step returns with mainmenuLastPanel unchanged, so the player can pick
// another robot and press start again. The gym branch neither checks nor spends energy here.
void MainMenuBehaviour::StartGame(GameMaster& master) {
    PlayerData& player = *master.playerData;
    if (master.mainmenuLastPanel == MenuPanelTypes::SELECT_POWERUP) {
        if (player.VexorGetEnergy(master.selectedCID) <= 0) {
            infoWindow.ShowInfoWindow(0, kNoRobotEnergy, true);
            return;
        }
        // Checked before anything is spent: energy must never go for a level that does not start.
        const std::string scene = CityScene(master.selectedMap);
        if (scene.empty()) {
            runtime().log().Warning("main menu: map " + std::to_string(static_cast<int>(master.selectedMap)) +
                                    " has no city level; nothing is spent");
            return;
        }
        if (!SpendCityEnergy(player, master.selectedCID, master.selectedPowerUp)) {
            infoWindow.ShowInfoWindow(0, kNoPowerUpEnergy, true);
            return;
        }
        // Saved before the scene change, so the energy spent is on record whatever happens in the
        // level.
        master.SavePlayerData();
        GoToScene(scene);
    } else if (master.mainmenuLastPanel == MenuPanelTypes::VEXOR_GYM) {
        if (master.nextSceneName.empty()) {
            runtime().log().Warning("main menu: no gym game chosen; staying on the menu");
            return;
        }
        GoToScene(master.nextSceneName);
    } else {
        runtime().log().Warning("main menu: start pressed without a city map or gym game chosen");
        return;
    }
    // Reached only when a scene change was requested; it clears the city or gym mark, so a later
    // start needs a fresh choice.
    master.mainmenuLastPanel = MenuPanelTypes::MAIN;
}

void MainMenuBehaviour::OnInfoWindowResponse(DvSender, const DvPayload&) {
    infoWindow.HideInfoWindow();
}

void MainMenuBehaviour::OpenLinkUrl(const std::string& url) {
    auto* device = runtime().FindService<engine::Device>();
    if (!device) {
        runtime().log().Error("main menu: no device to open " + url);
        return;
    }
    if (!device->OpenURL(url)) runtime().log().Warning("main menu: no web site address to open");
}

}  // namespace vexor
