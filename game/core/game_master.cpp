/*
 * Holds the state that outlives scene changes: it settles which instance is in charge, loads and
 * saves progress, and answers look-ups by id. Progress goes from the save manager's record through
 * two cooperating routines into `playerData`, and DATA_INIT_READY follows. The game tables are
 * filled separately, when MainMenu_Scene loads, from the "GameData" asset, which must be in
 * `loadedObjects` by then; DATA_GAMEDATA_READY follows. Before that post `GetCharData` can miss
 * even valid ids. Saving runs the other way and is refused until progress exists.
 */
#include "game/core/game_master.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/services/game_services.h"
#include "game/core/boss_table.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/master_volume_controller.h"
#include "game/online/emak_emak_behaviour.h"
#include "game/online/server_api.h"
#include "game/progress/character_list.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"

namespace vexor {

GameMaster* GameMaster::instance = nullptr;

/// What one player-data load works on. For the instance in charge, `owner` is the game master: the load's
/// routines are owned by it (they end if it is destroyed) and write its own fields. A discarded copy's load has no
/// owner: its object is gone while the load runs, so it works on storage of its own and touches no component.
struct GameMaster::LoadState {
    engine::Runtime* runtime = nullptr;
    GameMaster* owner = nullptr;
    std::optional<vexor::SaveData> record;
    std::shared_ptr<PlayerData> ownPlayerData;
    bool ownDone = false;
    // Both load routines reach the progress and the done flag through these two accessors, so the
    // same code serves an owned and an unowned load.
    std::shared_ptr<PlayerData>& PlayerDataSlot() { return owner ? owner->playerData : ownPlayerData; }
    bool& DoneFlag() { return owner ? owner->processDataDone : ownDone; }
};

GameMaster::GameMaster() = default;

GameMaster::~GameMaster() {
    // Guarded because a discarded copy dies while another instance is in charge; clearing without
    // the test would leave the game without its master.
    if (instance == this) instance = nullptr;
}

void GameMaster::Awake() {
    // These are this object's own maps: a copy about to be discarded empties only itself, and the
    // instance in charge keeps its loaded assets.
    SceneObjects.clear();
    loadedObjects.clear();
    if (instance != nullptr && instance != this) {
        runtime().log().Info("destroy");
        discarded_ = true;
        auto state = std::make_shared<LoadState>();
        state->runtime = &runtime();
        // Taken before the destruction, because `runtime()` is a call on this component and must
        // not be made once its object is gone. After `DestroyImmediate` this branch uses only
        // locals.
        engine::Runtime& rt = runtime();
        // The save is read while the copy's save manager still exists; then the copy's object goes.
        if (saveManager) state->record = saveManager->LoadOrCreateData();
        rt.DestroyImmediate(&gameObject());
        // Explicitly unowned: the copy's load only touches `state`, never the destroyed copy.
        rt.routines().Start(PlayerDataLoad(std::move(state)), nullptr, "GameMasterCopyLoad");
        return;
    }
    instance = this;
    runtime().DontDestroyOnLoad(&gameObject());
    // The build's version is a setting of the server connection.
    if (const auto* api = runtime().FindService<ServerApi>()) appVersion = api->settings().appVersion;
    LoadPlayerData();
}

void GameMaster::OnEnable() {
    // The id is kept so that `OnDisable` can remove exactly this callback. The lambda holds
    // `this`, so the registration must not outlast the component.
    sceneCallback_ = runtime().AddSceneLoadedCallback([this](const engine::SceneInfo& scene) { OnSceneLoaded(scene); });
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&GameMaster::OnInfoWindowResponse>(this),
                                                 DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void GameMaster::OnDisable() {
    runtime().RemoveSceneLoadedCallback(sceneCallback_);
    sceneCallback_ = 0;
    // Names the same method, object and message as the registration in `OnEnable`; a change to one
    // must be made in the other.
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&GameMaster::OnInfoWindowResponse>(this),
                                                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void GameMaster::OnDestroy() {
    // Same test as in the destructor: whichever runs first clears the pointer, and the other finds
    // nothing to do.
    if (instance == this) instance = nullptr;
}

bool GameMaster::GPGAuthenticated() const {
    const auto* services = runtime().FindService<engine::GameServices>();
    return services && services->IsSignedIn();
}

// Also serves to reload: the old `playerData` stays readable until `ProcessLoadData` swaps in the
// new object.
void GameMaster::LoadPlayerData() {
    auto state = std::make_shared<LoadState>();
    state->runtime = &runtime();
    state->owner = this;
    processDataDone = false;
    // With no save manager `record` stays empty, which `PlayerDataLoad` takes as the order to make
    // a new save.
    if (saveManager) {
        state->record = saveManager->LoadOrCreateData();
    } else {
        runtime().log().Error("content error: the game master has no save manager; playing on a new record");
    }
    StartRoutine(PlayerDataLoad(std::move(state)), "LoadPlayerData");
}

// The state is passed by value, so the routine's frame keeps it alive across the waits, even when
// no component owns the load.
engine::Routine GameMaster::PlayerDataLoad(std::shared_ptr<LoadState> state) {
    state->DoneFlag() = false;
    if (!state->record)
        state->record = vexor::SaveData::New(CharacterList::Builtin().ids(), engine::DateTime::Zero().ToStoredText(),
                                             engine::DateTime::Zero().ToStoredText());
    // Owned like this load: by the game master in charge, or by nobody for a discarded copy.
    state->runtime->routines().Start(ProcessLoadData(state), state->owner, "ProcessLoadData");
    while (!state->PlayerDataSlot()) co_await engine::NextFrame{};
    // The loop above is enough only for a first load. On a reload the slot still holds the old
    // progress, so the loop passes at once, and this flag is what holds the post back until the
    // new object is in place.
    co_await engine::WaitUntil([&state] { return state->DoneFlag(); });
    // A discarded copy posts as nobody in particular: its own object no longer exists.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_INIT_READY, state->owner);
    // Lowered only after the post, so an observer called during it still finds the flag true.
    state->DoneFlag() = false;
}

engine::Routine GameMaster::ProcessLoadData(std::shared_ptr<LoadState> state) {
    co_await engine::NextFrame{};
    auto player = std::make_shared<PlayerData>(PlayerDataFromSave(*state->record, &state->runtime->log()));
    player->SetLog(&state->runtime->log());
    // Replaces the whole object: code that kept the old shared pointer still sees the old progress
    // and must fetch it again. The flag goes up last because it vouches for the slot.
    state->PlayerDataSlot() = std::move(player);
    state->DoneFlag() = true;
}

void GameMaster::SavePlayerData() {
    if (dravimoorMode) return;
    if (!playerData || !saveManager) {
        runtime().log().Error("cannot save: the progress is not loaded or there is no save manager");
        return;
    }
    vexor::SaveData record = ProcessedSaveData(*playerData, &runtime().log());
    saveManager->SaveData(record);
}

void GameMaster::TryDownloadSaveFromGPG() {
    if (saveManager) saveManager->DownloadSaveDataFromGPG();
}

void GameMaster::TryLoadSaveGPGYoga() {
    if (saveManager) saveManager->LoadOpenSaveData();
}

// The loading scene changes only `prevSceneName`. Going from MainMenu_Scene to
// VexorCoreGame_Level1, the loading step copies "MainMenu_Scene" into `prevSceneName`; the level's
// own load then sets `currSceneName` and leaves the previous name alone.
void GameMaster::OnSceneLoaded(const engine::SceneInfo& scene) {
    if (scene.name != "Loading_Scene") {
        currSceneName = scene.name;
        nextSceneName.clear();
        if (musicFXController) musicFXController->SceenChangedTo(scene.buildIndex);
        if (emakManager) emakManager->SceneChanged();
    } else {
        prevSceneName = currSceneName;
    }
    if (scene.name == "MainMenu_Scene") {
        // Once the tables are filled, later visits to the menu only repeat the post for the newly
        // loaded scene. A load that found no asset leaves the flag false, so the next visit tries
        // again.
        if (characterDatasLoaded)
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_GAMEDATA_READY, this);
        else
            StartRoutine(GameDataLoad(), "GameDataLoad");
    }
}

engine::Routine GameMaster::GameDataLoad() {
    runtime().log().Info("Loading Game data");
    const engine::Asset* asset = GetLoadedObject("GameData");
    const GameDataSO* gameData = asset ? asset->As<GameDataSO>() : nullptr;
    if (!gameData) {
        runtime().log().Error("content error: the data asset GameData is not loaded; the game data is not ready");
        co_return;
    }
    // The asset stays alive while the routine waits, even if the registry is cleared meanwhile.
    const std::shared_ptr<const GameDataSO> data = asset->Share<GameDataSO>();
    // Sized with zeros before the wait: for that frame a level index still finds an entry, with
    // value 0, while character look-ups find nothing.
    expTreshold.assign(data->expTreshold.size(), 0);
    playerStatMultiplier.assign(data->playerStatMultiplier.size(), 0);
    enemyStatMultiplier.assign(data->enemyStatMultiplier.size(), 0);
    characterDatas.clear();
    characterOrder.clear();
    co_await engine::NextFrame{};
    expTreshold = data->expTreshold;
    playerStatMultiplier = data->playerStatMultiplier;
    enemyStatMultiplier = data->enemyStatMultiplier;
    for (const CharacterData& character : data->characterDatas) {
        // `emplace` keeps the first record of a repeated id, but the order list would gain the id
        // twice; the two agree because `GameDataSO::FromJson` insists on unique ids.
        characterDatas.emplace(character.charCID, character);
        characterOrder.push_back(character.charCID);
    }
    characterDatasLoaded = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_GAMEDATA_READY, this);
}

// The pointer leads into the map's own node: adding other characters leaves it valid, removing the
// entry or clearing the table ends it.
const CharacterData* GameMaster::GetCharData(std::string_view cid) const {
    const auto it = characterDatas.find(cid);
    if (it != characterDatas.end()) return &it->second;
    runtime().log().Error("content error: no character data for \"" + std::string(cid) + "\"");
    return nullptr;
}

const CharacterData* GameMaster::GetSelectedCharData() const { return GetCharData(selectedCID); }

bool GameMaster::CharHasMultiPose(std::string_view cid) const {
    const CharacterData* data = GetCharData(cid);
    return data && data->charPackagePose > 1;
}

int GameMaster::GetPoseCount(std::string_view label) const {
    const CharacterData* data = GetCharData(label);
    return data ? data->charPackagePose : 0;
}

const engine::Asset* GameMaster::GetLoadedObject(std::string_view objectID) const {
    const auto it = loadedObjects.find(objectID);
    if (it != loadedObjects.end()) return &it->second;
    runtime().log().Error("content error: no loaded asset \"" + std::string(objectID) + "\"");
    return nullptr;
}

const engine::Asset* GameMaster::GetSelectedPlayerObject() const { return GetLoadedObject(selectedCID); }

std::optional<engine::Sprite> GameMaster::GetSprite(std::string_view label, float pixelsPerUnit) const {
    const engine::Asset* asset = GetLoadedObject(label);
    auto texture = asset ? asset->Share<engine::Texture>() : nullptr;
    if (!texture) {
        // Only a wrong type is reported here; `GetLoadedObject` has already logged a missing
        // label.
        if (asset) runtime().log().Error("content error: the asset \"" + std::string(label) + "\" is not a texture");
        return std::nullopt;
    }
    engine::Sprite sprite;
    sprite.width = static_cast<float>(texture->width);
    sprite.height = static_cast<float>(texture->height);
    // Moved only after both sizes are read, since the move leaves `texture` null.
    sprite.texture = std::move(texture);
    sprite.pivot = {0, 0};
    sprite.pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

void GameMaster::SaveBossStar(std::string_view bossCID, int starCount) {
    if (!playerData) return;
    const int map = GetCoreMapDataIndex();
    const int boss = GetBosAreaID(bossCID);
    // A stored 3 and a new 1 write 3; a stored 1 and a new 2 write 2. The map comes from the
    // active scene, so this must be called before the level's scene is left.
    playerData->MapSetBossStar(map, boss, std::max(starCount, playerData->MapGetBossStar(map, boss)));
}

void GameMaster::SaveMiniGameStarForMap(int mapSlot, int starCount) {
    if (!playerData) return;
    playerData->MapSetMiniGameStar(mapSlot, std::max(starCount, playerData->MapSetMiniGameStar(mapSlot)));
}

void GameMaster::SaveMiniGameStar(int starCount) {
    if (playerData) playerData->MapSetMiniGameStar(GetCoreMapDataIndex(), starCount);
}

void GameMaster::SaveGymStar(int starCount) {
    if (playerData) playerData->MapSetGymStar(GetCoreMapDataIndex(), starCount);
}

int GameMaster::GetCoreMapDataIndex() const { return GetCoreMapDataIndex(runtime().activeScene().name); }

int GameMaster::GetCoreMapDataIndex(std::string_view sceneName) {
    // Names must match exactly. These slots are not the ones described for
    // `SaveMiniGameStarForMap`: the city race is 1 here but passes 0 there, so the two must not be
    // interchanged.
    static const std::pair<std::string_view, int> kSlots[] = {
        {"VexorCoreGame_Level1", 0},        {"VexorCoreGame_Level2", 1},
        {"VexorCoreGame_Level3", 2},        {"VexorMiniGame_CityRace", 1},
        {"VexorMiniGame_AcrobaticRace", 3}, {"VexorMiniGame_Colloseum", 2},
        {"BrivantaGym_VexorDance", 2},      {"BrivantaGym_VexorPumpUp", 2},
        {"BrivantaGym_VexorChainReaction", 2},
    };
    for (const auto& [scene, slot] : kSlots)
        if (scene == sceneName) return slot;
    return -1;
}

int GameMaster::GetBosAreaID(std::string_view bossCID) const { return BossTable::Builtin().GetBosAreaID(bossCID); }

void GameMaster::OpenLinkUrl(const std::string& url) {
    if (auto* device = runtime().FindService<engine::Device>())
        device->OpenURL(url);
    else
        runtime().log().Error("cannot open " + url + ": the runtime has no device");
}

}  // namespace vexor
