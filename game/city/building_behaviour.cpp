/*
 * Turns the player's approach to a building into walk-in and walk-out messages, and closes or
 * reopens buildings around boss battles. A trigger contact only starts a per-frame distance
 * routine; that routine decides when to post. `playerDetected` keeps the routine alive, and
 * `infoShow` remembers that a walk-in still needs its walk-out. Boss altars add an animation, a
 * delayed hologram and an arena to the same path, and answer only battles that carry their own
 * building id. Whether a building may be used again comes from its slot in the run state held by
 * GameMaster.
 */
#include "game/city/building_behaviour.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/core/boss_table.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

void BuildingBehaviour::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&BuildingBehaviour::OnBossStart>(this), DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START);
    bus.AddObserver(DvHandler::Of<&BuildingBehaviour::OnBossEnd>(this), DvMessageCenter::HACKNSLASH_BATTLE_BOSS_END);
}

void BuildingBehaviour::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&BuildingBehaviour::OnBossStart>(this),
                       DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START);
    bus.RemoveObserver(DvHandler::Of<&BuildingBehaviour::OnBossEnd>(this), DvMessageCenter::HACKNSLASH_BATTLE_BOSS_END);
    // Cleared so that a re-enabled building can notice the player afresh: OnTriggerEnter ignores
    // contacts while `playerDetected` is set.
    playerDetected = false;
    infoShow = false;
}

void BuildingBehaviour::Start() { CompileBuildingData(); }

// Snapshots the public fields into the record that gets posted. Changing `canUse` or an id does
// not reach the record until this runs again, which is why the sensor calls it just before a
// walk-in.
void BuildingBehaviour::CompileBuildingData() {
    buildingData.buildingID = buildingID;
    buildingData.buildingType = buildingType;
    buildingData.canUse = canUse;
}

// The `playerDetected` test keeps a further contact of the player from restarting the sensor
// routine.
void BuildingBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (!canUse || playerDetected || !other.CompareTag("Player")) return;
    OnPlayerDetected(other.gameObject());
}

void BuildingBehaviour::OnTriggerExit(engine::Collider& other) {
    if (!playerDetected || !other.CompareTag("Player")) return;
    OnPlayerLost();
}

void BuildingBehaviour::OnPlayerDetected(engine::GameObject& player) {
    playerDetected = true;
    playerPos = player.Ref();
    // The name contains the building id; stopping it first leaves one sensor running for this
    // building.
    StopRoutine(SensorName());
    StartRoutine(PlayerDistanceSensor(), SensorName());
}

void BuildingBehaviour::OnPlayerLost() {
    playerDetected = false;
    StopRoutine(SensorName());
    // A walk-out is owed only after a walk-in: a player who touched the volume but never came
    // within `showMessageDistance` leaves without a message.
    if (infoShow) Post(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKOUT);
    infoShow = false;
}

engine::Routine BuildingBehaviour::PlayerDistanceSensor() {
    while (playerDetected) {
        // Locked anew each frame, so the routine ends by itself once the player object is gone.
        const auto player = playerPos.lock();
        if (!player) break;
        const float distance = (player->transform().position() - transform().position()).Length();
        // Exactly at the limit neither branch applies. With the default of 20, 19.5 posts the
        // walk-in, 20 changes nothing and 20.5 posts the walk-out.
        if (distance < showMessageDistance && !infoShow) {
            infoShow = true;
            CompileBuildingData();
            // Receivers get their own copy of the record, so later changes to this building do not
            // alter what they hold.
            Post(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN,
                 DvPayload::Record(std::make_shared<BuildingData>(buildingData)));
        } else if (distance > showMessageDistance && infoShow) {
            infoShow = false;
            Post(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKOUT);
        }
        co_await engine::NextFrame();
    }
}

void BuildingBehaviour::OnBossStart(DvSender, const DvPayload& e) {
    if (const auto* altar = e.GetRecord<BuildingData>()) OnBossBattleStart(*altar);
}

void BuildingBehaviour::OnBossEnd(DvSender, const DvPayload& e) {
    if (const auto* altar = e.GetRecord<BuildingData>()) OnBossBattleEnd(*altar);
}

// A plain building closes for any boss battle, whichever altar it belongs to, and ends a running
// detection so that an open offer gets its walk-out.
void BuildingBehaviour::OnBossBattleStart(const BuildingData&) {
    canUse = false;
    if (playerDetected) OnPlayerLost();
}

void BuildingBehaviour::OnBossBattleEnd(const BuildingData&) {
    const GameMaster* master = GameMaster::instance;
    // Open unless the run state says otherwise. A gym with `runSlot` 4 whose slot was marked used
    // stays closed; a building with `runSlot` -1 has no slot and simply reopens.
    canUse = true;
    if (master && runSlot >= 0 && runSlot < static_cast<int>(master->coreMapStatus.buidingDatas.size()))
        canUse = master->coreMapStatus.buidingDatas[static_cast<std::size_t>(runSlot)].canUse;
}

void BuildingBehaviour::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

// `bossArea` serves twice: with `areaID` it picks the boss from the table, and it is the run-state
// slot that OnBossBattleEnd marks as used. The spawn points must be moved before the record is
// compiled, because the record copies their positions.
void BossAltarBuildingBehaviour::SetUp(int id, int areaID, int bossArea, engine::Vec3 bossPosition,
                                       engine::Vec3 playerPosition, bool use) {
    buildingType = BuildingType::BOSS_ALTAR;
    buildingID = id;
    canUse = use;
    bossAreaID = bossArea;
    if (bossSpawnPoint) bossSpawnPoint->transform().SetPosition(bossPosition);
    if (playerStartPoint) playerStartPoint->transform().SetPosition(playerPosition);
    if (const BossTableEntry* entry = BossTable::Builtin().Entry(areaID, bossArea)) {
        bosCID = entry->cid;
        bosName = entry->name;
    } else {
        runtime().log().Error("content error: no boss for map " + std::to_string(areaID) + " area " +
                              std::to_string(bossArea));
    }
    CompileBuildingData();
}

void BossAltarBuildingBehaviour::CompileBuildingData() {
    BuildingBehaviour::CompileBuildingData();
    buildingData.bossAreaID = bossAreaID;
    buildingData.bossCID = bosCID;
    buildingData.bossName = bosName;
    // Without a spawn point object the altar's own position stands in, here and for the player's
    // start.
    buildingData.bossSpawnPos = bossSpawnPoint ? bossSpawnPoint->transform().position() : transform().position();
    buildingData.playerStartPos =
        playerStartPoint ? playerStartPoint->transform().position() : transform().position();
    buildingData.buildingPosition = transform().position();
}

void BossAltarBuildingBehaviour::OnPlayerDetected(engine::GameObject& player) {
    BuildingBehaviour::OnPlayerDetected(player);
    if (buildingAnimator) buildingAnimator->SetInteger("BuildingAnimState", 1);
    StartRoutine(ShowHologram(), "Hologram");
}

engine::Routine BossAltarBuildingBehaviour::ShowHologram() {
    co_await engine::WaitForSeconds(1.3);
    // Checked again after the wait, as the player may have left within the 1.3 seconds.
    if (playerDetected && hologramContainer) hologramContainer->SetActive(true);
}

void BossAltarBuildingBehaviour::OnPlayerLost() {
    BuildingBehaviour::OnPlayerLost();
    StopRoutine("Hologram");
    if (hologramContainer) hologramContainer->SetActive(false);
    if (buildingAnimator) buildingAnimator->SetInteger("BuildingAnimState", 0);
}

void BossAltarBuildingBehaviour::OnBossBattleStart(const BuildingData& altar) {
    if (altar.buildingID != buildingID) return;  // the other altars stay as they are
    canUse = false;
    isFighting = true;
    if (FightContainer) FightContainer->SetActive(true);
    // Called even if the player was not detected, so the hologram and the animation are reset for
    // the fight in every case. The base part posts a walk-out only if one is owed.
    OnPlayerLost();
}

void BossAltarBuildingBehaviour::OnBossBattleEnd(const BuildingData& altar) {
    // An altar that did not start the fight ignores its end, even when the id matches.
    if (altar.buildingID != buildingID || !isFighting) return;
    isFighting = false;
    canUse = false;
    if (FightContainer) FightContainer->SetActive(false);
    // Recorded in the run state too, so that the altar is still unusable when the city is laid out
    // again in this run.
    if (GameMaster* master = GameMaster::instance;
        master && bossAreaID >= 0 && bossAreaID < static_cast<int>(master->coreMapStatus.buidingDatas.size()))
        master->coreMapStatus.buidingDatas[static_cast<std::size_t>(bossAreaID)].canUse = false;
    // Guide arrows of buildings carry the negated building id: the arrow added for building 7 is
    // removed as -7.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE, DvPayload(std::int32_t{-buildingID}));
}

bool BossAltarBuildingBehaviour::OnNamedEvent(const engine::NamedEvent& event) {
    // Yields null past the end of the list, so an altar with fewer clips stays silent instead of
    // reading out of range.
    const auto clip = [this](std::size_t i) { return i < altarClips.size() ? altarClips[i] : nullptr; };
    if (event.function == "PlayAlertSound") {
        if (audioSource && clip(0)) audioSource->PlayOneShot(clip(0));
    } else if (event.function == "PlayOpenSound") {
        if (secondSource && clip(1)) secondSource->PlayOneShot(clip(1));
    } else if (event.function == "PlayHologramSound") {
        if (audioSource && clip(2)) {
            // Set as the source's clip rather than played as a one-shot, because the hum has to
            // loop until "PlayCloseSound" stops it.
            audioSource->SetClip(clip(2));
            audioSource->SetLoop(true);
            audioSource->Play();
        }
    } else if (event.function == "PlayCloseSound") {
        if (audioSource) audioSource->Stop();
    } else {
        return false;
    }
    return true;
}

}  // namespace vexor
