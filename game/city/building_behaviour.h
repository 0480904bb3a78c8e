#pragma once

#include <memory>
#include <string>

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/progress/core_map_state_data.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace vexor {

/// A facility of the city (the gym building, the mini-game altar; the boss altars derive from it). Its sensor
/// volume (a trigger collider on the same object) notices the player while the building is usable; while the
/// player is inside it, coming within `showMessageDistance` posts HACKNSLASH_BUILDING_PLAYER_WALKIN with the
/// building's record once, and going farther posts HACKNSLASH_BUILDING_PLAYER_WALKOUT once.
///
/// During a boss battle the plain buildings are closed; at its end each takes back the use flag of its run-state
/// slot (`runSlot`), so one used in this run stays used until the city is left.
class BuildingBehaviour : public engine::Component, public engine::ITriggerListener {
public:
    BuildingType buildingType = BuildingType::BRIVANTA_GYM;
    int buildingID = 0;
    float showMessageDistance = 20;
    bool canUse = true;
    bool infoShow = false;
    bool playerDetected = false;
    BuildingData buildingData;
    std::weak_ptr<engine::GameObject> playerPos;
    /// Slot of `coreMapStatus.buidingDatas` that records this building's use: 3 mini-game altar, 4 gym.
    int runSlot = -1;

    virtual void OnBossBattleStart(const BuildingData& altar);
    virtual void OnBossBattleEnd(const BuildingData& altar);
    virtual void OnPlayerDetected(engine::GameObject& player);
    virtual void OnPlayerLost();
    virtual void CompileBuildingData();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Post(const DvName& name, const DvPayload& e = {});

private:
    engine::Routine PlayerDistanceSensor();
    void OnBossStart(DvSender, const DvPayload& e);
    void OnBossEnd(DvSender, const DvPayload& e);
    std::string SensorName() const { return "PlayerDistanceSensor" + std::to_string(buildingID); }
};

/// A boss altar: its boss (from the boss table by map and boss area), the hologram shown while the player is near,
/// and the fight arena shown during its battle. Its animation events play its sounds.
class BossAltarBuildingBehaviour : public BuildingBehaviour, public engine::INamedEventReceiver {
public:
    engine::GameObject* bossSpawnPoint = nullptr;
    engine::GameObject* playerStartPoint = nullptr;
    engine::GameObject* hologramContainer = nullptr;
    engine::Animator* buildingAnimator = nullptr;
    engine::GameObject* FightContainer = nullptr;
    engine::AudioSource* audioSource = nullptr;
    engine::AudioSource* secondSource = nullptr;
    /// 0 alert, 1 case opening, 2 hologram hum (looping).
    std::vector<std::shared_ptr<const engine::AudioClip>> altarClips;
    bool isFighting = false;
    std::string bosCID;
    std::string bosName;
    int bossAreaID = -1;

    BossAltarBuildingBehaviour() { buildingType = BuildingType::BOSS_ALTAR; }
    void SetUp(int id, int areaID, int bossArea, engine::Vec3 bossPosition, engine::Vec3 playerPosition, bool use);

    void OnBossBattleStart(const BuildingData& altar) override;
    void OnBossBattleEnd(const BuildingData& altar) override;
    void OnPlayerDetected(engine::GameObject& player) override;
    void OnPlayerLost() override;
    void CompileBuildingData() override;
    bool OnNamedEvent(const engine::NamedEvent& event) override;

private:
    engine::Routine ShowHologram();
};

}  // namespace vexor
