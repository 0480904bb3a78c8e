/*
 * Builds a city level from its layout and runs the dialogue that leads from a building to its
 * game, battle or scan. Layout entries are placed at once, except the altar spots, which are
 * collected and then assigned to run-state slots by a routine that posts the spawn-complete
 * message at its end. Once the intro is over, each placed facility gets a guide arrow. A walk-in
 * message then opens a numbered window, and the answer to that number starts the battle or changes
 * the level. The slots in `coreMapStatus.buidingDatas` tie it together: they hold the drawn spots
 * and the use flags between visits.
 */
#include "game/city/building_manager_behaviour.h"

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "game/city/building_behaviour.h"
#include "game/city/city_types.h"
#include "game/city/map_data_so.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

namespace {
// Slots 0 to 2 belong to the boss altars, so this number is also the count of boss altars in
// AltarPlacement.
constexpr int kMiniGameSlot = 3;
constexpr int kGymSlot = 4;
constexpr const char* kEnemiesNear = "Kalahkan musuh disekitarmu untuk menggunakan fasilitas ini";
constexpr const char* kNeedRobot =
    "Kamu harus sedang dalam mode ROBOT untuk menggunakan fasilitas ini. \n Ayo lakukan TRANSFORM sekarang!";
}  // namespace

// The word completes a template key: "Boss Altar " and "City" give "Boss Altar City", which must
// match a loaded object.
const char* BuildingManagerBehaviour::MapWord(const std::string& sceneName) {
    if (sceneName == "VexorCoreGame_Level1") return "City";
    if (sceneName == "VexorCoreGame_Level2") return "Countryside";
    return "RockyTerrain";
}

// The index selects the mini-game and gym scenes and is also the map id under which a boss altar
// looks up its boss.
int BuildingManagerBehaviour::MapIndex(const std::string& sceneName) {
    if (sceneName == "VexorCoreGame_Level1") return 0;
    if (sceneName == "VexorCoreGame_Level2") return 1;
    return 2;
}

const char* BuildingManagerBehaviour::MiniGameScene(int mapIndex) {
    return mapIndex == 0 ? "VexorMiniGame_CityRace" : mapIndex == 1 ? "VexorMiniGame_Colloseum"
                                                                     : "VexorMiniGame_AcrobaticRace";
}

const char* BuildingManagerBehaviour::GymScene(int mapIndex) {
    return mapIndex == 0 ? "BrivantaGym_VexorDance" : mapIndex == 1 ? "BrivantaGym_VexorPumpUp"
                                                                     : "BrivantaGym_VexorChainReaction";
}

void BuildingManagerBehaviour::OnEnable() { Observe(true); }
void BuildingManagerBehaviour::OnDisable() { Observe(false); }

// One list serves both directions, so a handler added here cannot be forgotten when observing
// stops.
void BuildingManagerBehaviour::Observe(bool on) {
    auto& bus = DvNotificationCenter::instance();
    using M = DvMessageCenter;
    using S = BuildingManagerBehaviour;
    const auto bind = [&](DvHandler handler, const DvName& name) {
        if (on)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    };
    bind(DvHandler::Of<&S::OnIntroFinished>(this), M::HACKNSLASH_BROADCAST_INTRO_FINISHED);
    bind(DvHandler::Of<&S::OnChangeOffset>(this), M::HACKNSLASH_CAMERATARGET_CHANGE_OFFSET);
    bind(DvHandler::Of<&S::OnNearEnemyCount>(this), M::HACKNSLASH_BROADCAST_NEARENEMY_COUNT);
    bind(DvHandler::Of<&S::OnWalkIn>(this), M::HACKNSLASH_BUILDING_PLAYER_WALKIN);
    bind(DvHandler::Of<&S::OnPlayerDead>(this), M::HACKNSLASH_BATTLE_PLAYER_DEAD);
    bind(DvHandler::Of<&S::OnInfoWindowResponse>(this), M::INFOWINDOW_BUTTON_RESPONSE);
}

// Creates an object from a loaded template under `buildingContainer`. Returns null when the
// template is not loaded or nothing could be created, and callers that use the object have to
// check for it. `rotation` is given as Euler angles.
engine::GameObject* BuildingManagerBehaviour::Place(const std::string& templateKey, const std::string& name,
                                                    engine::Vec3 position, engine::Vec3 rotation, engine::Vec3 scale) {
    const GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = master ? master->GetLoadedObject(templateKey) : nullptr;
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    if (!model) {
        runtime().log().Error("content error: the city template \"" + templateKey + "\" is not loaded");
        return nullptr;
    }
    engine::GameObject* object =
        runtime().Instantiate(engine::TemplateData{model->templateName, templateKey, model->data}, position,
                              engine::Quat::Euler(rotation), buildingContainer, name);
    if (object) object->transform().SetLocalScale(scale);
    return object;
}

void BuildingManagerBehaviour::PopulateBuidings(const MapDataSO& mapData, bool isColoseum) {
    if (!generateEnv) {
        // Posted even though nothing was built, so listeners get the same completion signal as
        // after a real layout.
        Post(DvMessageCenter::HACKNSLASH_BUILDING_SPAWN_COMPLETE);
        return;
    }
    GameMaster* master = GameMaster::instance;
    randomizedBuildings.clear();
    // True only if `master` exists, which is what allows the player spawn below to read
    // `master->coreMapStatus` without its own check. The colosseum always uses the spawn point of
    // its layout.
    const bool returnVisit = master && master->coreMapStatus.hasVisitCoreMap && !isColoseum;
    for (const MapObjectData& item : mapData.stageMap) {
        if (item.objectName == "PlayerSpawn") {
            Post(DvMessageCenter::HACKNSLASH_PLAYER_SETUP,
                 DvPayload(returnVisit ? master->coreMapStatus.playerLastPosition : item.position));
        } else if (item.objectName == "EnemySpawn") {
            Post(DvMessageCenter::HACKNSLASH_ENEMY_SETUP_POS, DvPayload(item.position));
        } else if (isColoseum && (item.objectName == "BossAltar" || item.objectName == "GymBuilding")) {
            // The colosseum is an arena fought to the end: the altars and the gym belong to the map it is
            // entered from, whose run state would put them at that map's spots and lead to another map's games.
            continue;
        } else if (item.objectName == "BossAltar") {
            // Only a candidate: nothing is placed yet. AltarPlacement decides which boss, or the
            // mini-game, gets this spot.
            BuildingData spot;
            spot.buildingID = item.objectID;
            spot.canUse = true;
            spot.buildingType = BuildingType::BOSS_ALTAR;
            spot.buildingPosition = item.position;
            spot.buildingRotation = item.rotation;
            spot.buildingScale = item.scale;
            spot.bossSpawnPos = item.bosSpawnPos;
            spot.playerStartPos = item.playerSpawnPos;
            randomizedBuildings.push_back(spot);
        } else if (item.objectName == "MiniGameAltar") {
            // The mini-game altar takes one of the BossAltar spots through its slot, so its own
            // layout entry is not placed.
            continue;
        } else if (item.objectName == "GymBuilding") {
            engine::GameObject* gym = Place(item.templateKey, item.objectName, item.position, item.rotation, item.scale);
            if (!gym) continue;
            gymID = item.objectID;
            // Points into the run state, so what is written through it lasts beyond this level.
            BuildingData* slot = master ? &master->coreMapStatus.buidingDatas[kGymSlot] : nullptr;
            if (slot && slot->buildingType != BuildingType::BRIVANTA_GYM) {  // an empty slot: the first visit
                *slot = BuildingData{};
                // Id and type are enough for the gym: it is placed from the layout on each visit,
                // unlike the altars, whose drawn position must be remembered.
                slot->buildingID = item.objectID;
                slot->buildingType = BuildingType::BRIVANTA_GYM;
            }
            if (auto* building = gym->GetComponent<BuildingBehaviour>()) {
                building->buildingType = BuildingType::BRIVANTA_GYM;
                building->buildingID = item.objectID;
                building->canUse = slot ? slot->canUse : true;
                // Lets the gym find its use flag again when a boss battle ends.
                building->runSlot = kGymSlot;
                building->CompileBuildingData();
            }
            buildingObjects.push_back(gym);
        } else {
            // Other layout objects get no slot and are not added to `buildingObjects`, so no guide
            // arrow points at them.
            Place(item.templateKey, item.objectName, item.position, item.rotation, item.scale);
        }
    }
    // The colosseum has no altars to wait for. In the other maps the completion message comes from
    // the end of AltarPlacement.
    if (isColoseum)
        Post(DvMessageCenter::HACKNSLASH_BUILDING_SPAWN_COMPLETE);
    else
        StartRoutine(AltarPlacement(), "AltarPlacement");
}

// Fills slots 0 to 3 on the first visit of a run and places their buildings on every visit. A slot
// already drawn skips the draw, so its building returns to the same spot with the use flag it was
// left with.
engine::Routine BuildingManagerBehaviour::AltarPlacement() {
    co_await engine::NextFrame();
    GameMaster* master = GameMaster::instance;
    const std::string scene = runtime().activeScene().name;
    const std::string word = MapWord(scene);
    const int mapIndex = MapIndex(scene);
    auto* random = runtime().FindService<engine::Random>();
    for (int i = 0; i <= kMiniGameSlot; ++i) {
        BuildingData fallback;
        // A reference, so the draw below is stored in the run state. Without a GameMaster the draw
        // goes into `fallback` and is forgotten after this pass.
        BuildingData& slot = master ? master->coreMapStatus.buidingDatas[static_cast<std::size_t>(i)] : fallback;
        // A slot is empty until this run has drawn its spot: a drawn spot always has a scale.
        if (slot.buildingScale == engine::Vec3{}) {
            if (randomizedBuildings.empty()) {
                runtime().log().Error("content error: the map layout has too few BossAltar spots for slot " +
                                      std::to_string(i));
                // Later slots are not tried, but the completion message after the loop is still
                // posted.
                break;
            }
            // Without a random service the first remaining spot is taken.
            const int pick = random ? random->Range(0, static_cast<int>(randomizedBuildings.size())) : 0;
            slot = randomizedBuildings[static_cast<std::size_t>(pick)];
            slot.canUse = true;
            // Each spot was collected as a boss altar, so the one drawn for slot 3 has to change
            // its type.
            slot.buildingType = i == kMiniGameSlot ? BuildingType::MINIGAME_ALTAR : BuildingType::BOSS_ALTAR;
            // A layout scale of zero would make the slot look empty on the next visit and its
            // building would be drawn again elsewhere.
            if (slot.buildingScale == engine::Vec3{}) slot.buildingScale = engine::Vec3::One();
            // Removed so that no two buildings share a spot. A first visit therefore needs four
            // spots: three for the bosses and one for the mini-game.
            randomizedBuildings.erase(randomizedBuildings.begin() + pick);
        }
        const bool altar = i < kMiniGameSlot;
        const std::string key = (altar ? "Boss Altar " : "Minigame_Altar ") + word;
        // The number in the object's name is the slot, not the building id: slot 0 in the city
        // uses the key "Boss Altar City" and is named "Boss Altar 0".
        const std::string name = (altar ? "Boss Altar " : "Minigame_Altar ") + std::to_string(i);
        engine::GameObject* object = Place(key, name, slot.buildingPosition, slot.buildingRotation, slot.buildingScale);
        if (!object) continue;
        if (altar) {
            // The slot index `i` is passed as the boss area, so the altar later marks this same
            // slot as used.
            if (auto* boss = object->GetComponent<BossAltarBuildingBehaviour>())
                boss->SetUp(slot.buildingID, mapIndex, i, slot.bossSpawnPos, slot.playerStartPos, slot.canUse);
        } else if (auto* building = object->GetComponent<BuildingBehaviour>()) {
            building->buildingType = BuildingType::MINIGAME_ALTAR;
            building->buildingID = slot.buildingID;
            building->canUse = slot.canUse;
            building->runSlot = kMiniGameSlot;
            building->CompileBuildingData();
            miniGameID = slot.buildingID;
        }
        buildingObjects.push_back(object);
    }
    // Spots left over after the draw are not needed: later visits read the slots instead.
    randomizedBuildings.clear();
    Post(DvMessageCenter::HACKNSLASH_BUILDING_SPAWN_COMPLETE);
}

void BuildingManagerBehaviour::OnIntroFinished(DvSender, const DvPayload&) {
    const GameMaster* master = GameMaster::instance;
    for (engine::GameObject* object : buildingObjects) {
        // The list holds plain pointers, so objects that were not created or are already destroyed
        // are passed over.
        if (!object || object->IsDestroyed()) continue;
        const auto* building = object->GetComponent<BuildingBehaviour>();
        // Indexes `arrowTemplates`; an object with neither tag counts as a boss altar.
        const int arrow = object->CompareTag("GymBuilding") ? 1 : object->CompareTag("MiniGameAltar") ? 2 : 0;
        auto data = std::make_shared<GuideArrowData>();
        const std::string& key = arrowTemplates[static_cast<std::size_t>(arrow)];
        const engine::Asset* asset = master ? master->GetLoadedObject(key) : nullptr;
        if (const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr)
            data->arrowObject = *model;
        else
            runtime().log().Error("content error: the arrow template \"" + key + "\" is not loaded");
        data->targetTransform = object->Ref();
        // Negated to match the id a boss altar sends when its arrow is to be removed. An id of 0
        // has a special meaning for CharacterManager, which then takes the number from the
        // target's name.
        data->arrowID = -(building ? building->buildingID : 0);
        Post(DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_ADD, DvPayload::Record(data));
    }
}

void BuildingManagerBehaviour::OnChangeOffset(DvSender, const DvPayload& e) {
    if (const auto left = e.GetEnum<VexorState>()) playerState = *left;
}

void BuildingManagerBehaviour::OnNearEnemyCount(DvSender, const DvPayload& e) {
    if (const auto* count = e.TryGet<std::int32_t>()) enemyCount = *count;
}

// Decides what a walk-in leads to. Closed buildings and a fallen player give no reaction, enemies
// nearby give a notice instead of an offer, and otherwise the type picks the window. The window
// numbers 1 to 4 are the ones OnInfoWindowResponse switches on: battle, mini-game, gym and scan.
void BuildingManagerBehaviour::OnWalkIn(DvSender, const DvPayload& e) {
    const BuildingData* b = e.GetRecord<BuildingData>();
    if (!b || !b->canUse || !playerAlive) return;
    if (enemyCount > 0) {
        // Window 0 is a plain notice: `offerShown` stays as it is, and the response handler
        // ignores this number.
        infoWindow.ShowInfoWindow(0, kEnemiesNear, true);
        return;
    }
    switch (b->buildingType) {
        case BuildingType::BRIVANTA_GYM:
            offerShown = true;
            infoWindow.ShowInfoWindow(3, 0, "Ayo mainkan Brivanta Gym untuk naikkan level Vexor!", "OK", "Cancel",
                                      false);
            break;
        case BuildingType::MINIGAME_ALTAR:
            offerShown = true;
            infoWindow.ShowInfoWindow(2, 0, "Ayo mainkan Extra Challenge untuk extra score!", "OK", "Cancel", false);
            break;
        case BuildingType::BOSS_ALTAR: {
            // Kept because the answer carries only the window and button numbers; the battle and
            // the scan read the chosen boss from here.
            buildingData = *b;
            // The payload is the form the player left: having left the car, the player is a robot.
            if (playerState != VexorState::VexorState_CAR) {
                infoWindow.ShowInfoWindow(0, kNeedRobot, true);
                return;
            }
            const GameMaster* master = GameMaster::instance;
            // Missing player data counts as locked, so the player is offered the scan rather than
            // the battle.
            const bool unlocked = master && master->playerData && master->playerData->VexorGetUnlocked(b->bossCID);
            offerShown = true;
            if (unlocked)
                infoWindow.ShowInfoWindow(1, 0, "Ayo kalahkan " + b->bossName + " dan dapatkan EXP tambahan", "OK",
                                          "Cancel", false);
            else
                infoWindow.ShowInfoWindow(4, 0,
                                          "Untuk menggunakan fitur ini, kamu harus menscan kivets " + b->bossName +
                                              " terlebih dahulu. Scan sekarang?",
                                          "OK", "Cancel", false);
            break;
        }
    }
}

void BuildingManagerBehaviour::OnPlayerDead(DvSender, const DvPayload&) {
    if (!playerAlive) return;
    playerAlive = false;
    // Only an offer is taken away; a notice in window 0 is left alone.
    if (offerShown) infoWindow.HideInfoWindow();
    offerShown = false;
}

void BuildingManagerBehaviour::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* response = e.TryGet<DvIntPair>();
    // The pair holds the window number and then the button. Numbers outside 1 to 4 are not offers
    // of this manager.
    if (!response || response->first < 1 || response->first > 4) return;
    offerShown = false;
    infoWindow.HideInfoWindow();
    // The window is already hidden at this point, so Cancel closes it too. Button 0 is OK, and a
    // fallen player can no longer accept.
    if (response->second != 0 || !playerAlive) return;
    GameMaster* master = GameMaster::instance;
    const int mapIndex = MapIndex(runtime().activeScene().name);
    switch (response->first) {
        case 1:
            // The altar compares the id in this record with its own and opens its arena. The warp
            // to its start point follows afterwards.
            Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START,
                 DvPayload::Record(std::make_shared<BuildingData>(buildingData)));
            Post(DvMessageCenter::HACKNSLASH_PLAYER_WARP, DvPayload(buildingData.playerStartPos));
            break;
        case 2:
            // Marked as used before the level change, so the altar is unusable when the player
            // returns to the city.
            if (master) master->coreMapStatus.buidingDatas[kMiniGameSlot].canUse = false;
            Post(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL, DvPayload(std::string(MiniGameScene(mapIndex))));
            break;
        case 3:
            if (master) master->coreMapStatus.buidingDatas[kGymSlot].canUse = false;
            Post(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL, DvPayload(std::string(GymScene(mapIndex))));
            break;
        case 4:
            // Tells the scan scene which boss was asked for; it has to be set before the level
            // change is announced.
            if (master) master->selectedScanCID = buildingData.bossCID;
            Post(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL, DvPayload(std::string("ScanKivets_Scene")));
            break;
        default: break;
    }
}

void BuildingManagerBehaviour::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

}  // namespace vexor
