#pragma once

#include <array>
#include <string>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/game_master_types.h"
#include "game/core/information_window_client.h"

namespace engine {
class DateTime;
class GameObject;
class Prefs;
}  // namespace engine

namespace vexor {

class GameMaster;
struct ServerMessageDataSO;

/// The hub of the game: switches between the menu's eight panels behind the curtain, applies the daily refill and
/// the map unlocking when the game data are ready, shows the announcement, reports the progress summary, checks
/// the energies before a city level and leaves for every other scene through the loading scene.
///
/// Observed while enabled: DATA_GAMEDATA_READY, UIBUTTON_MAINMENU_CHPANEL (int panel), UIBUTTON_BACK_BUTTON,
/// UIBUTTON_GAMEPARAM_SELECT (int, the choice on the open panel) and UIBUTTON_INFOWINDOW_RESPONSE. Reads the
/// runtime's Prefs, Calendar and Device, and the ServerApi when present.
class MainMenuBehaviour : public engine::Component {
public:
    static constexpr int kPanelCount = 8;
    static constexpr const char* kLastRefillKey = "LastRefillData";
    static constexpr const char* kServerMessageSeenKey = "ServerMessageSeenDate";
    static constexpr const char* kNoPowerUpEnergy =
        "Wah, Brivanta Energy untuk Power Up ini sudah habis. Yuk isi ulang dengan menscan Kivets yang ada di kemasan "
        "Brivanta";
    static constexpr const char* kNoRobotEnergy =
        "Wah, Brivanta Energy untuk Vexor ini sudah habis. Yuk isi ulang dengan menscan Kivets yang ada di kemasan "
        "Brivanta";

    // Configured.
    /// Indexed by `MenuPanelTypes`.
    std::array<engine::GameObject*, kPanelCount> mainMenuPanels{};
    engine::GameObject* infoPanel = nullptr;
    /// The promotion's web site, opened from the leaderboard panel.
    std::string promotionSiteUrl;
    /// Seconds the curtain takes to close before a panel or scene change.
    float curtainSeconds = 0.7f;

    // Run-time state.
    MenuPanelTypes panelState = MenuPanelTypes::MAIN;
    bool isInit = false;
    /// The menu's information-window family, with its own request record.
    InformationWindowClient infoWindow{this};

    /// Opens `url` in the system browser (through the runtime's Device).
    void OpenLinkUrl(const std::string& url);

    engine::Routine ChangePanel(MenuPanelTypes type);
    /// Leaves for `scenename` through the loading scene; an empty name is refused (logged) and changes nothing.
    engine::Routine ChangeScene(std::string scenename);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Registers (or removes) the handlers.
    void Observe(bool add);
    void OnGameDataReady(DvSender sender, const DvPayload& e);
    void OnChangePanel(DvSender sender, const DvPayload& e);
    void OnBack(DvSender sender, const DvPayload& e);
    void OnGameParam(DvSender sender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);

    /// The prefs, with today's date; null (logged, naming `what` is skipped) without prefs or calendar.
    engine::Prefs* DatedPrefs(const char* what, engine::DateTime& today);
    void DailyRefill(GameMaster& master);
    void ShowGeneralAnnouncement(GameMaster& master);
    void ShowServerMessage(const ServerMessageDataSO& asset);
    engine::Routine SendProgressReport(std::string userName, std::string summary);
    void Choose(GameMaster& master, int p);
    void StartGame(GameMaster& master);
    void GoToPanel(MenuPanelTypes type);
    void GoToScene(std::string scenename);
    void HideAllPanels();
};

}  // namespace vexor
