/*
 * Runs one city or colosseum scene from layout to exit, driven by notifications that Observe binds
 * to handlers. Ready game data leads to the layout, the finished layout to the navmesh and enemy
 * statistics, and a ready player to the intro or a quick start. Timed stretches run as routines
 * that share state through members: scoreList, activeBuilding, inBossBattle, bossesLeft and the
 * flags runEnded_ and leaving_. What must outlast the scene, such as scores, stars and experience,
 * is written to GameMaster. Most handlers check their payload and flags first and return early
 * when these do not fit.
 */
#include "game/city/vexor_core_game_behaviour.h"

#include <cmath>

#include "engine/assets/asset.h"
#include "engine/animation/timeline_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/render/follow_camera_rig.h"
#include "engine/ui/ui_text.h"
#include "game/city/boss_health_behaviour.h"
#include "game/city/building_manager_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/game_result_panel_base.h"
#include "game/city/i_enemy_manager.h"
#include "game/city/map_data_so.h"
#include "game/city/pickup_item_type.h"
#include "game/city/city_types.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/large_robot_set.h"
#include "game/gym/info_text_panel.h"
#include "game/progress/progress_rules.h"

namespace vexor {

namespace {
// BossResult shows this text after storing the battle's score in coreMapStatus.bossScore;
// DeathSequence later adds those entries into the final total.
constexpr const char* kBossWinText =
    "Kerja bagus! \n\n Score boss battle mu akan terakumulasi pada akhir permainan ";
// This id is not spawned as it stands: BossBattleSequence appends "_A" and "_B", so a template and
// character data are needed under both suffixed ids.
constexpr const char* kTwoFormBoss = "BOS_MORDAK";
constexpr int kColoseumGameID = 14;
constexpr int kColoseumMapSlot = 1;
/// The scene's enemy manager behind the calls the level makes.
class EnemyManagerLink : public IEnemyManager {
public:
    // The adapter keeps a plain reference and owns nothing, so the manager has to outlive it.
    explicit EnemyManagerLink(EnemyManagerBehaviour& manager) : manager_(manager) {}
    void SetupEnemyData(const engine::ObjectTemplate& enemy, const CharacterData& enemyData, int playerLV,
                        int playerDMG, int enemyStatMulti) override {
        manager_.SetupEnemyData(enemy, enemyData, playerLV, playerDMG, enemyStatMulti);
    }
    void AddEnemyHotSpot(engine::Vec3 position) override { manager_.AddEnemyHotSpot(position); }
    void BossSpawn(const engine::ObjectTemplate& boss, engine::Vec3 pos, const CharacterData& bossData) override {
        manager_.BossSpawn(boss, pos, bossData);
    }

private:
    EnemyManagerBehaviour& manager_;
};
}  // namespace

int BossBattleStars(float healthLost, int bossTimer) {
    // The limits differ in kind: a loss of exactly 0.2 still earns 2, while exactly 0.5 earns 0. A
    // loss of 0.3 with a timer of 45 gives 1 + 1 = 2 stars.
    const int health = healthLost <= 0.2f ? 2 : healthLost < 0.5f ? 1 : 0;
    return health + (bossTimer < 60 ? 1 : 0);
}

int BossScoreBase(int selectedMap) {
    switch (selectedMap) {
        case 1: return 850;
        case 2: return 1400;
        case 3: return 2000;
        default: return 0;
    }
}

int CityUserScore(int calories, int enemiesDefeated) {
    // Adding 29 before the integer division rounds up: 30 calories give 59 / 30 = 1 and 31 give 60
    // / 30 = 2. Zero or negative calories count as 0, so they cannot lower the enemy part.
    const int fromCalories = calories <= 0 ? 0 : (calories + 29) / 30;
    return fromCalories + 13 * enemiesDefeated;
}

int CityAreaID(const std::string& sceneName) {
    if (sceneName == "VexorCoreGame_Level1") return 1;
    if (sceneName == "VexorCoreGame_Level2") return 5;
    return 9;
}

int CityPlayerDamage(int charATK, int multiplier, int lv, const std::string& powerUpFunc) {
    // At level 1 the factor (lv - 1) is 0 and the result is plain charATK. With charATK 100,
    // multiplier 5 and level 3 it is (25 + 5) x 2 + 100 = 160. Rounding up happens here, before
    // the power-up is applied.
    int dmg = static_cast<int>(
        std::ceil((static_cast<double>(charATK) * 0.25 + multiplier) * (lv - 1) + static_cast<double>(charATK)));
    const auto parts = SplitCharacterCode(powerUpFunc);
    // The percentage is taken from the third part, and a code with fewer parts or another second
    // part leaves the damage as it is.
    if (parts.size() >= 3 && parts[1] == "ATK") {
        int percent = 0;
        for (char c : parts[2]) {
            // One character that is not a digit voids the whole bonus instead of keeping the
            // digits read so far.
            if (c < '0' || c > '9') {
                percent = 0;
                break;
            }
            percent = percent * 10 + (c - '0');
        }
        // Integer arithmetic drops the fraction of the bonus: 160 with 15 percent gains 2400 / 100
        // = 24 and becomes 184.
        dmg += dmg * percent / 100;
    }
    return dmg;
}

void VexorCoreGameBehaviour::OnEnable() { Observe(true); }
void VexorCoreGameBehaviour::OnDisable() { Observe(false); }

void VexorCoreGameBehaviour::Observe(bool on) {
    auto& bus = DvNotificationCenter::instance();
    using M = DvMessageCenter;
    // Adding and removing go through the same list, so a subscription written here once is also
    // taken back in OnDisable. The handlers are built from `this`, and one left behind would still
    // point at this component.
    const auto bind = [&](DvHandler handler, const DvName& name) {
        if (on)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    };
    using S = VexorCoreGameBehaviour;
    bind(DvHandler::Of<&S::OnDataLoaded>(this), M::DATA_GAMEDATA_READY);
    bind(DvHandler::Of<&S::OnBuildingSpawnComplete>(this), M::HACKNSLASH_BUILDING_SPAWN_COMPLETE);
    bind(DvHandler::Of<&S::OnEnemySpawnPos>(this), M::HACKNSLASH_ENEMY_SETUP_POS);
    bind(DvHandler::Of<&S::OnSetCameraTarget>(this), M::HACKNSLASH_CAMERATARGET_SET);
    bind(DvHandler::Of<&S::OnChangeCameraOffset>(this), M::HACKNSLASH_CAMERATARGET_CHANGE_OFFSET);
    bind(DvHandler::Of<&S::OnPlayerReady>(this), M::HACKNSLASH_PLAYER_READY);
    bind(DvHandler::Of<&S::OnItemPickup>(this), M::GAMEMANAGER_ITEM_PICKUP);
    bind(DvHandler::Of<&S::OnEnemyKilled>(this), M::HACKNSLASH_BATTLE_ENEMY_DIED);
    bind(DvHandler::Of<&S::OnBossBattleStart>(this), M::HACKNSLASH_BATTLE_BOSS_START);
    // This message carries the share of health the player lost as a float, and its arrival during
    // a battle is what reports a fallen boss or a lost fight.
    bind(DvHandler::Of<&S::OnBossBattleDied>(this), M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP);
    bind(DvHandler::Of<&S::OnPlayerDead>(this), M::HACKNSLASH_BATTLE_PLAYER_DEAD);
    bind(DvHandler::Of<&S::OnChangeLevel>(this), M::HACKNSLASH_BROADCAST_CHANGE_LEVEL);
    bind(DvHandler::Of<&S::OnPauseButton>(this), M::UIBUTTON_PAUSE_BUTTON);
    bind(DvHandler::Of<&S::OnPauseMenuButtonPress>(this), M::UIBUTTON_GAMEPARAM_SELECT);
    bind(DvHandler::Of<&S::OnInfoWindowResponse>(this), M::INFOWINDOW_BUTTON_RESPONSE);
}

void VexorCoreGameBehaviour::Start() {
    // Pausing and the boss result set the runtime's time scale to 0, so a starting level puts it
    // back to 1 itself.
    runtime().time().timeScale = 1;
    SetupScoringSystem();
}

void VexorCoreGameBehaviour::SetupScoringSystem() {
    if (bossHealthBar) bossHealthBar->gameObject().SetActive(false);
    if (mainMenuButton) mainMenuButton->SetActive(false);
    if (resumeButton) resumeButton->SetActive(false);
    scoreList.clear();
    // Keys follow the label positions: key 0 holds calories and key 1 defeated enemies. The other
    // methods use these two numbers directly, so reordering the labels does not move the scores.
    for (std::size_t i = 0; i < scoreLabel.size(); ++i) scoreList[static_cast<int>(i)] = 0;
    ShowScores();
}

void VexorCoreGameBehaviour::ShowScores() {
    // Reading through operator[] creates a missing entry as 0, so the display also works when
    // scoreLabel is shorter than two.
    if (score01) score01->SetText(std::to_string(scoreList[0]));
    if (score02) score02->SetText(std::to_string(scoreList[1]));
}

void VexorCoreGameBehaviour::LateUpdate() {
    // The minimap camera hangs above the player, looking straight down.
    const auto target = cameraTarget_.lock();
    // The target is held weakly, so once the object is gone the lock yields null and the minimap
    // camera stays where it was last placed.
    if (!miniMapCamera || !target) return;
    const engine::Vec3 at = target->transform().position();
    miniMapCamera->transform().SetPosition(at + engine::Vec3{0, miniMapHeight, 0});
    // The view direction is straight down the Y axis, so the usual Y up vector would be parallel
    // to it and leave the roll undefined. Using Z as up keeps the map's orientation fixed.
    miniMapCamera->transform().LookAt(at, engine::Vec3{0, 0, 1});
}

void VexorCoreGameBehaviour::OnDataLoaded(DvSender, const DvPayload&) {
    StartRoutine(SystemInitialization(), "SystemInitialization");
}

engine::Routine VexorCoreGameBehaviour::SystemInitialization() {
    co_await engine::NextFrame();
    // References that are already set win; the lookups fill in only what is null.
    if (!buildingManager) buildingManager = gameObject().GetComponent<BuildingManagerBehaviour>();
    if (!enemyManager) enemyManager = gameObject().GetComponentInParent<IEnemyManager>();
    if (!enemyManager) {
        // When no parent offers the IEnemyManager interface, the concrete manager is wrapped
        // instead. enemyLink_ owns the wrapper and enemyManager merely borrows it, so enemyLink_
        // must stay alive as long as enemyManager is used.
        if (auto* manager = gameObject().GetComponentInParent<EnemyManagerBehaviour>()) {
            enemyLink_ = std::make_unique<EnemyManagerLink>(*manager);
            enemyManager = enemyLink_.get();
        } else {
            runtime().log().Error("city: no enemy manager among the level's parents; no enemies will come");
        }
    }
    GameMaster* master = GameMaster::instance;
    if (!master) {
        runtime().log().Error("city: no game master; the level does not start");
        co_return;
    }
    // Menu selections kept on the master are cleared here, before any of the layout work that may
    // fail.
    master->selectedCarCID.clear();
    master->mainmenuLastPanel = MenuPanelTypes{};
    master->mainmenuBackTo = MenuPanelTypes{};
    // The key comes from the scene name: "VexorCoreGame_Level1" looks up
    // "VexorCoreGame_Level1_MapData".
    const std::string key = runtime().activeScene().name + "_MapData";
    const engine::Asset* asset = master->GetLoadedObject(key);
    std::string error;
    std::optional<MapDataSO> map = asset ? MapDataSO::FromAsset(*asset, &error) : std::nullopt;
    if (!map) {
        runtime().log().Error("content error: the map layout " + key + " is " +
                              (asset ? "unreadable: " + error : std::string("not loaded")) +
                              "; the level is laid out empty");
        // An empty map still goes to the building manager, so a missing or unreadable layout does
        // not end the start-up here.
        map.emplace();
    }
    // Thresholds from the map replace the component's own, but an empty list leaves the defaults
    // in place for ColoseumStars.
    if (!map->starScores.empty()) coloseumStarScores = map->starScores;
    if (buildingManager)
        buildingManager->PopulateBuidings(*map, isColoseum);
    else
        runtime().log().Error("city: no building manager; the level cannot be laid out");
}

void VexorCoreGameBehaviour::OnBuildingSpawnComplete(DvSender, const DvPayload&) {
    // The mesh is built only now because it is made from the placed level. A failed build is
    // logged and the enemy setup below goes on regardless.
    if (navMeshSurface && !navMeshSurface->BuildNavMesh())
        runtime().log().Error("city: the navmesh does not build from the level; the enemies cannot walk");
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return;
    const CharacterData* character = master->GetSelectedCharData();
    if (!character) {
        runtime().log().Error("city: the selected robot " + master->selectedCID + " has no character data");
        return;
    }
    const int lv = master->playerData->VexorGetLV(master->selectedCID);
    // A level outside the table yields 0, so a short or empty multiplier table weakens the result
    // rather than reading out of bounds.
    const auto at = [lv](const std::vector<int>& table) {
        return lv >= 0 && static_cast<std::size_t>(lv) < table.size() ? table[static_cast<std::size_t>(lv)] : 0;
    };
    std::string powerUpFunc;
    if (!master->selectedPowerUp.empty()) {
        const auto it = master->characterDatas.find(master->selectedPowerUp);
        if (it != master->characterDatas.end()) powerUpFunc = it->second.charFUNC;
    }
    // Both multiplier tables are read at the selected robot's level, one for the player's damage
    // here and the other for the enemies' statistics below.
    const int dmg = CityPlayerDamage(character->charATK, at(master->playerStatMultiplier), lv, powerUpFunc);
    const engine::Asset* asset = master->GetLoadedObject(enemyCID);
    const auto* enemy = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    const auto enemyData = master->characterDatas.find(enemyCID);
    // The enemy needs a template to spawn from and an entry in characterDatas; with either one
    // missing, SetupEnemyData is not called at all.
    if (!enemy || enemyData == master->characterDatas.end()) {
        runtime().log().Error("content error: the enemy " + enemyCID + " has no template or character data");
        return;
    }
    if (enemyManager) enemyManager->SetupEnemyData(*enemy, enemyData->second, lv, dmg, at(master->enemyStatMultiplier));
}

void VexorCoreGameBehaviour::OnEnemySpawnPos(DvSender, const DvPayload& e) {
    const auto* position = e.TryGet<engine::Vec3>();
    if (position && enemyManager) enemyManager->AddEnemyHotSpot(*position);
}

void VexorCoreGameBehaviour::OnSetCameraTarget(DvSender, const DvPayload& e) {
    const auto target = e.GetRef<engine::GameObject>();
    if (!target) {
        runtime().log().Error("CAMERA TARGET ERROR");
        return;
    }
    cameraTarget_ = target;
    const GameMaster* master = GameMaster::instance;
    const bool large = master && LargeRobotSet::Builtin().IsLargeRobot(master->selectedCID);
    // The chosen offset is remembered because OnChangeCameraOffset sets the camera's value to 0 in
    // some states and later has to restore it.
    originalCameraOffset = large ? -1.0f : -2.0f;
    if (playerFreelookCamera) {
        playerFreelookCamera->SetTargets(target.get(), target.get());
        auto& middle = playerFreelookCamera->orbits[engine::FollowCameraRig::kMiddle];
        // Only large robots override the radius; for the others the rig keeps the value it already
        // has.
        if (large) middle.radius = 25;
        middle.height = large ? 15.0f : 10.0f;
        middle.trackedObjectOffset.y = originalCameraOffset;
    }
}

void VexorCoreGameBehaviour::OnChangeCameraOffset(DvSender, const DvPayload& e) {
    // The payload is read as the state being left: leaving the car state restores the stored
    // offset, leaving any other state sets it to 0.
    const auto leaving = e.GetEnum<VexorState>();
    if (!leaving || !playerFreelookCamera) return;
    playerFreelookCamera->orbits[engine::FollowCameraRig::kMiddle].trackedObjectOffset.y =
        *leaving == VexorState::VexorState_CAR ? originalCameraOffset : 0.0f;
}

void VexorCoreGameBehaviour::OnPlayerReady(DvSender, const DvPayload&) {
    GameMaster* master = GameMaster::instance;
    // The flag is set at the end of IntroSequence, so the long intro plays on the first visit and
    // later arrivals take the quick start. The colosseum skips the intro too, but it keeps its
    // fresh scores instead of taking over the city's.
    const bool returnVisit = master && master->coreMapStatus.hasVisitCoreMap;
    if (returnVisit && !isColoseum) {
        scoreList[0] = master->coreMapStatus.calories;
        scoreList[1] = master->coreMapStatus.enemyScore;
        ShowScores();
    }
    if (returnVisit || isColoseum)
        StartRoutine(JumpInToActionSequence(), "JumpInToActionSequence");
    else
        StartRoutine(IntroSequence(), "IntroSequence");
}

// The routine hides the HUD, the follow camera and the player, then waits. Progress comes from
// outside it: the cut-scene's named events reach OnNamedEvent, whose last step sets introFinished
// and releases the loop below.
engine::Routine VexorCoreGameBehaviour::IntroSequence() {
    fogEnabled = false;
    if (playerFreelookCamera) playerFreelookCamera->SetShown(false);
    if (Huds) Huds->SetActive(false);
    Post(DvMessageCenter::HACKNSLASH_PLAYER_HIDE, DvPayload(true));
    engine::GameObject* intro = playables.empty() ? nullptr : playables[0];
    const auto* cutScene = intro ? intro->GetComponent<engine::TimelinePlayer>() : nullptr;
    if (intro && (!cutScene || cutScene->timeline())) {
        intro->SetActive(true);
    } else {
        // Without its cut-scene the level would wait for ever: it starts at once instead.
        runtime().log().Error("content error: the city's intro cut-scene has no timeline; the level starts at once");
        // These three calls stand in for the cut-scene's events. The last one sets introFinished,
        // so the waiting loop is passed without a pause.
        IntroMove();
        ShowCharacter();
        OnIntroFinished();
    }
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    while (!introFinished) co_await engine::NextFrame();
    // A level entered after this point makes OnPlayerReady restore the saved scores, so the mark
    // is made only once the intro is over.
    if (GameMaster* master = GameMaster::instance) master->coreMapStatus.hasVisitCoreMap = true;
    if (playerFreelookCamera) playerFreelookCamera->SetShown(true);
    if (intro) intro->SetActive(false);
    if (Huds) Huds->SetActive(true);
}

engine::Routine VexorCoreGameBehaviour::JumpInToActionSequence() {
    if (playerFreelookCamera) playerFreelookCamera->SetShown(true);
    co_await engine::WaitForSeconds(0.2);
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    OnIntroFinished();
}

void VexorCoreGameBehaviour::IntroMove() { Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_INTRODROP); }

void VexorCoreGameBehaviour::ShowCharacter() {
    fogEnabled = true;
    Post(DvMessageCenter::HACKNSLASH_PLAYER_HIDE, DvPayload(false));
}

void VexorCoreGameBehaviour::OnIntroFinished() {
    if (introFinished) return;  // the cut-scene's last mark and a quick start never both count
    introFinished = true;
    Post(DvMessageCenter::HACKNSLASH_BROADCAST_INTRO_FINISHED);
}

// The cut-scene addresses these methods by text, so renaming an event in the timeline requires the
// same change here. Unknown names return false to show they were not handled.
bool VexorCoreGameBehaviour::OnNamedEvent(const engine::NamedEvent& event) {
    if (event.function == "IntroMove") IntroMove();
    else if (event.function == "ShowCharacter") ShowCharacter();
    else if (event.function == "OnIntroFinished") OnIntroFinished();
    else return false;
    return true;
}

void VexorCoreGameBehaviour::AddCalorie(int calorie) {
    scoreList[0] += calorie;
    ShowScores();
}

void VexorCoreGameBehaviour::OnItemPickup(DvSender, const DvPayload& e) {
    const auto type = e.GetEnum<PickupItemType>();
    if (!type) return;
    switch (*type) {
        case PickupItemType::SUSU_UHT_115: AddCalorie(80); break;
        case PickupItemType::SUSU_UHT_190: AddCalorie(140); break;
        case PickupItemType::SUSU_BOTOL: AddCalorie(120); break;
        // Healing and the two power-ups are only announced here for other listeners to apply; the
        // food items change the calorie score directly.
        case PickupItemType::REPAIR_KIT:
            Post(DvMessageCenter::GAMEMANAGER_ITEM_HEAL, DvPayload(std::int32_t{healValue}));
            break;
        case PickupItemType::SAPI: AddCalorie(1); break;
        case PickupItemType::POWERUP_ATK: Post(DvMessageCenter::GAMEMANAGER_ITEM_ATK); break;
        case PickupItemType::POWERUP_DEF: Post(DvMessageCenter::GAMEMANAGER_ITEM_DEF); break;
    }
}

void VexorCoreGameBehaviour::OnEnemyKilled(DvSender, const DvPayload& e) {
    // The number is required as proof of a proper message, but its value is not used: each message
    // counts as one enemy.
    if (!e.TryGet<std::int32_t>()) return;
    scoreList[1] += 1;
    ShowScores();
}

void VexorCoreGameBehaviour::OnBossBattleStart(DvSender, const DvPayload& e) {
    const BuildingData* building = e.GetRecord<BuildingData>();
    if (!building || inBossBattle || runEnded_) return;
    // The record is copied into the component, so the battle does not depend on how long the
    // sender keeps its building.
    activeBuilding = *building;
    StartRoutine(BossBattleSequence(), "BossBattleSequence");
}

engine::Routine VexorCoreGameBehaviour::BossBattleSequence() {
    // A local copy serves this routine across its waits, because CloseBossResult can empty
    // activeBuilding in the meantime.
    const BuildingData building = *activeBuilding;
    Post(DvMessageCenter::HACKNSLASH_ENEMY_DESPAWN_ALL);
    if (bossHealthBar) {
        const GameMaster* master = GameMaster::instance;
        bossHealthBar->SetBosHealthBar(building.bossName,
                                       master ? master->GetSprite("FRAME_" + building.bossCID, 100) : std::nullopt);
        bossHealthBar->gameObject().SetActive(true);
    }
    co_await engine::NextFrame();
    if (building.bossCID == kTwoFormBoss) {
        // The count covers both forms before either one spawns, so a quick fall of the first form
        // during the half-second gap does not end the battle.
        bossesLeft = 2;
        BossSpawn(std::string(kTwoFormBoss) + "_A", building.bossSpawnPos);
        inBossBattle = true;  // the battle runs from the first form's drop
        StartRoutine(BossTimer(), "BossTimer");
        co_await engine::WaitForSeconds(0.5);
        BossSpawn(std::string(kTwoFormBoss) + "_B", building.bossSpawnPos);
    } else {
        bossesLeft = 1;
        BossSpawn(building.bossCID, building.bossSpawnPos);
        // The flag must be true before BossTimer starts, since the timer's loop tests it at once
        // and would otherwise end without counting.
        inBossBattle = true;
        StartRoutine(BossTimer(), "BossTimer");
    }
    Post(DvMessageCenter::HACKNSLASH_REQUEST_PLAYERTRANS);
}

void VexorCoreGameBehaviour::BossSpawn(const std::string& cid, engine::Vec3 pos) {
    const GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = master ? master->GetLoadedObject(cid) : nullptr;
    const auto* boss = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    // Without a master this is a default iterator that must not be compared or read. The test
    // below checks `boss` first, which is null in that case, so its order matters.
    const auto data = master ? master->characterDatas.find(cid) : decltype(master->characterDatas.end()){};
    if (!boss || data == master->characterDatas.end()) {
        runtime().log().Error("content error: the boss " + cid + " has no template or character data");
        return;
    }
    if (enemyManager) enemyManager->BossSpawn(*boss, pos, data->second);
}

engine::Routine VexorCoreGameBehaviour::BossTimer() {
    bossTimer = 0;
    while (inBossBattle) {
        // The count rises before the wait, so it reads 1 throughout the first second. It keeps its
        // last value after the battle, and BossResult reads it from there.
        bossTimer += 1;
        co_await engine::WaitForSeconds(1.0);
    }
}

void VexorCoreGameBehaviour::OnBossBattleDied(DvSender, const DvPayload& e) {
    const float* lost = e.TryGet<float>();
    if (!lost) return;
    if (!inBossBattle || !activeBuilding) {
        runtime().log().Warning("city: a boss fell outside a boss battle; ignored");
        return;
    }
    // A loss of 1.0 or more means the player is beaten and ends the battle whatever bosses remain.
    // Below that, each message removes one boss: in a two-form fight the first leaves 1 and
    // returns, the second leaves 0 and goes on to the result.
    if (*lost < 1.0f && --bossesLeft > 0) return;  // a two-form boss: the battle goes on to the last form
    bossesLeft = 0;
    // Clearing the flag lets BossTimer stop at its next wake-up and turns later boss messages into
    // the ignored case above.
    inBossBattle = false;
    StartRoutine(BossResult(*lost), "BossResult");
}

// The caller must have checked playerData, which is dereferenced without a test. The returned
// values are meant for the result panel, and the player's stored progress changes only on the path
// that reaches the award call.
VexorCoreGameBehaviour::Experience VexorCoreGameBehaviour::AwardExperience(GameMaster& master, int exp) {
    Experience result;
    PlayerData& player = *master.playerData;
    const std::string& cid = master.selectedCID;
    const bool unlocked = player.VexorGetUnlocked(cid);
    result.level = player.VexorGetLV(cid);
    // Levels beyond the table give 0, and the `t > 0` test below then prevents a division by zero.
    const auto threshold = [&](int lv) {
        return lv >= 0 && static_cast<std::size_t>(lv) < master.expTreshold.size()
                   ? master.expTreshold[static_cast<std::size_t>(lv)]
                   : 0;
    };
    if (!unlocked) {
        resultHasMessage = true;
        savedMessage = kExperienceNeedsUnlock;
        const int t = threshold(result.level);
        // A locked robot gains nothing but still shows its present progress: 50 experience against
        // a threshold of 200 gives a bar of 25.
        if (result.level < kTopLevel && t > 0)
            result.bar = static_cast<int>(std::lround(static_cast<double>(player.VexorGetExp(cid)) / t * 100.0));
        return result;
    }
    result.exp = exp;
    // At the top level the panel still gets the earned amount, though nothing is credited and the
    // bar stays 0.
    if (result.level >= kTopLevel) return result;
    // The namespace is spelled out because this member function hides the free function of the
    // same name.
    const ExperienceAward award = vexor::AwardExperience(player, cid, static_cast<float>(exp), master.expTreshold,
                                                         LevelUpExperience::Reset);
    // The level is read again since the award may have raised it.
    result.level = player.VexorGetLV(cid);
    result.bar = static_cast<int>(std::lround(award.progress));
    return result;
}

engine::Routine VexorCoreGameBehaviour::BossResult(float healthLost) {
    if (bossHealthBar) bossHealthBar->gameObject().SetActive(false);
    // Waits in this routine use real time, because the scale is set to 0 below and a wait on
    // scaled time would not end.
    co_await engine::WaitForRealSeconds(2.0);
    runtime().time().timeScale = 0;
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData || !activeBuilding) co_return;
    const int stars = BossBattleStars(healthLost, bossTimer);
    // Three stars on map 2 give 3 x 1400 = 4200 points and 4200 / 4 = 1050 experience; the
    // division drops any remainder.
    const int score = stars * BossScoreBase(static_cast<int>(master->selectedMap));
    const Experience exp = AwardExperience(*master, score / 4);
    master->SaveBossStar(activeBuilding->bossCID, stars);
    // Saving comes after the experience award and the boss star, so that it takes in what they
    // changed.
    master->SavePlayerData();
    if (resultPanel) resultPanel->ShowBossResult(stars, score, exp.level, exp.exp, exp.bar);
    const int area = activeBuilding->bossAreaID;
    // The score replaces the area's earlier entry instead of adding to it, so a repeated boss
    // counts once in the final total. An area id outside the table is skipped.
    if (area >= 0 && area < static_cast<int>(master->coreMapStatus.bossScore.size()))
        master->coreMapStatus.bossScore[static_cast<std::size_t>(area)] = score;
    infoWindow.ShowInfoWindow(0, 0, kBossWinText, "OK", false);
    co_await engine::WaitForRealSeconds(3.0);
    if (resumeButton) resumeButton->SetActive(true);
}

void VexorCoreGameBehaviour::CloseBossResult() {
    if (!activeBuilding) return;  // nothing to close: no boss result is shown
    if (resumeButton) resumeButton->SetActive(false);
    runtime().time().timeScale = 1;
    // The building is copied to shared storage before the reset, so the notification can still
    // carry it. Emptying activeBuilding first also makes a second close, even one from a listener,
    // do nothing.
    const auto building = std::make_shared<BuildingData>(*activeBuilding);
    activeBuilding.reset();
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_END, DvPayload::Record(building));
    if (resultPanel) resultPanel->CloseBossResult();
}

int VexorCoreGameBehaviour::ColoseumStars(int score) const {
    int stars = 0;
    // Every threshold reached adds a star, in whatever order they are listed, with a cap of 3.
    // With 130, 260 and 390 a score of 300 earns 2.
    for (int threshold : coloseumStarScores)
        if (score >= threshold) ++stars;
    return std::min(stars, 3);
}

void VexorCoreGameBehaviour::OnPlayerDead(DvSender, const DvPayload&) {
    // The death sequence runs once and not while the scene is being left. runEnded_ also keeps
    // OnBossBattleStart from opening another battle.
    if (runEnded_ || leaving_) return;
    runEnded_ = true;
    inBossBattle = false;
    StartRoutine(DeathSequence(), "DeathSequence");
}

engine::Routine VexorCoreGameBehaviour::DeathSequence() {
    if (infoText) infoText->Show("GAME OVER");
    co_await engine::WaitForSeconds(2.0);
    if (infoText) infoText->SlideOut();
    co_await engine::WaitForSeconds(1.0);
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) co_return;
    // For example, 400 calories and 5 enemies give 14 + 65 = 79.
    const int userScore = CityUserScore(scoreList[0], scoreList[1]);
    int bossScore = 0;
    for (int s : master->coreMapStatus.bossScore) bossScore += s;
    const Experience exp = AwardExperience(*master, (bossScore + userScore) / 4);
    int stars = 0;
    if (isColoseum) {
        // Stars and the uploaded score rest on the run's own score; boss points enter only the
        // experience and the total on the panel.
        stars = ColoseumStars(userScore);
        master->SaveMiniGameStarForMap(kColoseumMapSlot, stars);
        // The upload is started on the master rather than on this component, which leaves the
        // scene's result display independent of it.
        master->StartRoutine(master->SendScoreToServer(kColoseumGameID, userScore));
    } else {
        master->StartRoutine(master->MainGameSendScoreToServer(CityAreaID(runtime().activeScene().name), userScore));
    }
    master->SavePlayerData();
    if (resultPanel)
        resultPanel->ShowFinalResult(stars, bossScore, bossScore + userScore, scoreList[0], scoreList[1], exp.level,
                                     exp.exp, exp.bar);
    co_await engine::WaitForSeconds(2.0);
    if (mainMenuButton) mainMenuButton->SetActive(true);
}

void VexorCoreGameBehaviour::OnChangeLevel(DvSender, const DvPayload& e) {
    const auto* scene = e.TryGet<std::string>();
    if (!scene || leaving_) return;
    // Running routines are stopped before ChangeScene starts its own; in the reverse order the
    // scene change itself would be stopped.
    runtime().StopAllRoutinesOfActiveScene();
    if (GameMaster* master = GameMaster::instance; master && !isColoseum) {
        // OnPlayerReady reads these two values back when a city level is entered again. The
        // colosseum leaves them untouched, so the city's run is not overwritten.
        master->coreMapStatus.calories = scoreList[0];
        master->coreMapStatus.enemyScore = scoreList[1];
    }
    ChangeScene(*scene);
}

void VexorCoreGameBehaviour::ChangeScene(const std::string& scenename) {
    // The flag is set before the one-second delay begins, so pause, menu, death and level-change
    // messages arriving meanwhile are ignored.
    leaving_ = true;
    StartRoutine(ChangeSceneRoutine(scenename), "ChangeScene");
}

// The name is taken by value because the routine resumes after the caller has returned, when a
// reference could be dangling.
engine::Routine VexorCoreGameBehaviour::ChangeSceneRoutine(std::string scenename) {
    // An empty name falls back to the main menu, which also covers the menu's return to the
    // previous scene when there is no master to name it.
    if (scenename.empty()) scenename = "MainMenu_Scene";
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(1.0);
    if (GameMaster* master = GameMaster::instance) {
        // With a master the target is left in nextSceneName and the loading scene comes first;
        // without one the target is loaded directly.
        master->nextSceneName = scenename;
        runtime().LoadScene("Loading_Scene");
    } else {
        runtime().LoadScene(scenename);
    }
}

void VexorCoreGameBehaviour::OnPauseButton(DvSender, const DvPayload&) {
    if (leaving_) return;
    isPaused = true;
    runtime().time().timeScale = 0;
    Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

void VexorCoreGameBehaviour::OnPauseMenuButtonPress(DvSender, const DvPayload& e) {
    const auto* id = e.TryGet<std::int32_t>();
    if (!id || !isPaused || leaving_) return;
    switch (*id) {
        case 0:
            runtime().time().timeScale = 1;
            Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{0}));
            break;
        case 3:
        case 4: {
            // The time scale returns to 1 before leaving, because ChangeSceneRoutine waits with
            // WaitForSeconds. Old routines are again stopped before the new one starts.
            runtime().time().timeScale = 1;
            runtime().StopAllRoutinesOfActiveScene();
            const GameMaster* master = GameMaster::instance;
            ChangeScene(*id == 3 ? std::string("MainMenu_Scene") : master ? master->prevSceneName : std::string());
            break;
        }
        case 5: CloseBossResult(); break;
        default: break;
    }
}

void VexorCoreGameBehaviour::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* response = e.TryGet<DvIntPair>();
    if (!response) return;
    // Response 0 closes the window. Responses 50 to 52 show the saved message, but only if
    // AwardExperience stored one for a locked robot.
    if (response->first == 0) {
        infoWindow.HideInfoWindow();
    } else if (response->first >= 50 && response->first <= 52 && resultHasMessage) {
        infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
    }
}

void VexorCoreGameBehaviour::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

}  // namespace vexor
