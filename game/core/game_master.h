#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/character_data.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/game_master_types.h"
#include "game/core/information_window_client.h"
#include "game/progress/core_map_state_data.h"
#include "game/progress/player_data.h"

namespace engine {
class GameObject;
class HttpOperation;
struct SceneInfo;
}  // namespace engine

namespace vexor {

class SaveDataManager;
class MasterVolumeController;
class EmakEmakBehaviour;
struct SaveData;

/// The one component that lives for the whole run, across every scene change: progress and its saving, the
/// game-data tables, the assets the loading scene loaded, the player's selections, the server credentials, the
/// scene history and the score-send bookkeeping. Reached through `GameMaster::instance`.
///
/// Single instance: a copy created by a later load of a scene destroys its object at once, yet still reads the save
/// into its own data and posts DATA_INIT_READY with no sender (the start-up scene relies on that post). That load runs as a routine nobody owns, holding the state it needs, so it outlives the destroyed
/// copy safely and never touches a component. The instance's own load is owned by it and ends if it is destroyed. Look-ups of a character or asset that is missing log a content error and answer nothing.
class GameMaster : public engine::Component {
public:
    static constexpr int kContentGroups = 14;

    // Configured.
    int appVersion = 1;
    SaveDataManager* saveManager = nullptr;
    EmakEmakBehaviour* emakManager = nullptr;
    MasterVolumeController* musicFXController = nullptr;

    /// The single instance; null before the first game master wakes and after it is destroyed.
    static GameMaster* instance;

    CoreMapStateData coreMapStatus;
    std::vector<int> expTreshold;
    std::vector<int> playerStatMultiplier;
    std::vector<int> enemyStatMultiplier;
    /// Every asset the loading scene loaded, by label; the first asset of a label wins.
    std::map<std::string, engine::Asset, std::less<>> loadedObjects;
    /// The character table by character id; empty until the game data is loaded (see `characterDatasLoaded`).
    std::map<std::string, CharacterData, std::less<>> characterDatas;
    /// The ids of `characterDatas` in the order of the game-data table, which the map itself does not keep: lists
    /// built from the table (selection panels, deck) follow it.
    std::vector<std::string> characterOrder;
    bool characterDatasLoaded = false;
    std::map<std::string, engine::GameObject*, std::less<>> SceneObjects;
    /// The player's progress; null until the first load is done, then replaced whole by each load.
    std::shared_ptr<PlayerData> playerData;
    std::string accessToken;
    std::string userKey;
    std::string currSceneName;
    std::string nextSceneName;
    std::string prevSceneName;
    MenuPanelTypes mainmenuLastPanel = MenuPanelTypes::MAIN;
    MenuPanelTypes mainmenuBackTo = MenuPanelTypes::MAIN;
    CoreGameMapType selectedMap = CoreGameMapType::NONE;
    std::string selectedCID;
    std::string selectedCarCID;
    std::string selectedCharImg;
    std::string selectedCharImgLarge;
    std::string selectedPowerUp;
    std::string selectedScanCID;
    engine::Vec3 recordedPosition;
    /// Maker mode: no saving, no sending. Not saved.
    bool dravimoorMode = false;
    std::array<bool, kContentGroups> checkedUpdate{};
    int tempGameID = -1;
    int tempScore = -1;
    std::array<bool, 4> mainGameErrorList{};
    /// Set by RETRY on window 52: the level-end send started with it sends only what failed before. That send
    /// clears it as it starts, so it never outlives the one retry it asks for.
    bool isSendScoreRetry = false;
    bool processDataDone = false;
    /// The game master's own information windows.
    InformationWindowClient infoWindow{this};

    GameMaster();
    ~GameMaster() override;

    /// True while the player is signed in to the game services.
    bool GPGAuthenticated() const;
    void LoadPlayerData();
    /// Unless in maker mode: the progress as a record, handed to the save manager.
    void SavePlayerData();
    void TryDownloadSaveFromGPG();
    void TryLoadSaveGPGYoga();

    const CharacterData* GetCharData(std::string_view cid) const;
    const CharacterData* GetSelectedCharData() const;
    bool CharHasMultiPose(std::string_view cid) const;
    int GetPoseCount(std::string_view label) const;
    const engine::Asset* GetLoadedObject(std::string_view objectID) const;
    const engine::Asset* GetSelectedPlayerObject() const;
    /// A sprite of the whole loaded texture `label`, pivot (0, 0).
    std::optional<engine::Sprite> GetSprite(std::string_view label, float pixelsPerUnit = 100) const;

    /// Keeps the best star count of the boss's slot (a weaker later win does not lower it).
    void SaveBossStar(std::string_view bossCID, int starCount);
    void SaveMiniGameStar(int starCount);
    /// Keeps the best mini-game star count of map slot `mapSlot` (0 to 3): the city race stores in slot 0, the
    /// colosseum in slot 1, the hill race in slot 2, so each map's mini-game counts towards opening the next map.
    void SaveMiniGameStarForMap(int mapSlot, int starCount);
    void SaveGymStar(int starCount);
    /// The map slot of the active scene; -1 for a scene outside the table.
    int GetCoreMapDataIndex() const;
    static int GetCoreMapDataIndex(std::string_view sceneName);
    /// Boss slot 0, 1 or 2 within its map; -1 for an id outside the boss table.
    int GetBosAreaID(std::string_view bossCID) const;
    static int getGameIDForBoss(int areaID, int bossID) { return areaID + bossID + 1; }

    void OpenLinkUrl(const std::string& url);

    // Sends to the promoter's server. Callers start them on the game master (`StartRoutine`), so a send goes on
    // when the player leaves the scene; their waits run on real time. Each ends at once in maker mode. Without a
    // server client (`ServerApi` service) a send fails like a lost connection.
    /// A game's score (command 20002) with its windows: 50 on success or refusal, 51 to retry.
    engine::Routine SendScoreToServer(int gameID, int userScore);
    /// The end of a city level: the three boss scores of the run, then the level score; window 52 to retry the
    /// failed ones.
    engine::Routine MainGameSendScoreToServer(int areaID, int inGameScore);
    /// A scanned Kivet (command 20001); on success appends the score announcement to the window being shown.
    engine::Routine SendKivetsToServer(std::string cid);

    // The information-window family, with the game master's own request record.
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                        bool showButtons, bool showA, bool showB, bool closeBtn, bool curtaint) {
        infoWindow.ShowInfoWindow(id, charImg, std::move(information), std::move(Atext), std::move(Btext), showButtons,
                                  showA, showB, closeBtn, curtaint);
    }
    void ShowInfoWindow(int charImg, std::string information, bool closeBtn) {
        infoWindow.ShowInfoWindow(charImg, std::move(information), closeBtn);
    }
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, bool closeBtn) {
        infoWindow.ShowInfoWindow(id, charImg, std::move(information), std::move(Atext), closeBtn);
    }
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                        bool closeBtn) {
        infoWindow.ShowInfoWindow(id, charImg, std::move(information), std::move(Atext), std::move(Btext), closeBtn);
    }
    void AppendInfoWindow(std::string info) { infoWindow.AppendInfoWindow(std::move(info)); }
    void HideInfoWindow() { infoWindow.HideInfoWindow(); }
    void SendInfo() { infoWindow.SendInfo(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct LoadState;
    static engine::Routine PlayerDataLoad(std::shared_ptr<LoadState> state);
    engine::Routine GameDataLoad();
    static engine::Routine ProcessLoadData(std::shared_ptr<LoadState> state);
    void OnSceneLoaded(const engine::SceneInfo& scene);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);
    /// Sends one score; answers the operation (null when there is no server client: then it counts as failed).
    std::shared_ptr<engine::HttpOperation> PostScore(int gameID, int score);
    void ShowPlainWindow(const std::string& text) { ShowInfoWindow(0, text, false); }
    void ShowOkWindow(const std::string& text) { ShowInfoWindow(50, 0, text, "OK", true); }
    void ClearTemps() { tempGameID = tempScore = -1; }

    int sceneCallback_ = 0;
    bool discarded_ = false;
};

}  // namespace vexor
