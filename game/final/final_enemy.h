#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace vexor {

enum class BossState { Intro = 0, Idle = 1, Attack = 2, ShieldAttack = 3, ShieldDestroy = 4 };

class HomingMissile;

/// The final boss in the arena: faces the player, grows its shield when the player comes close, fires homing
/// missiles at a player who keeps away, lies down for 10 s when its shield breaks and takes 3 s to stand up.
class Final_Enemy : public engine::Component, public engine::ITriggerListener {
public:
    static constexpr float kShieldRange = 44;

    // Configured.
    engine::GameObject* target = nullptr;
    std::string hommingObject;  ///< The missile's template.
    int missileDamage = 120;
    float missileSpeed = 40;
    float missileTurn = 2.5f;
    bool missileAlwaysHoming = false;
    engine::GameObject* spawnLeft = nullptr;   ///< "Spawn_1".
    engine::GameObject* spawnRight = nullptr;  ///< "Spawn_2".

    // State.
    BossState bossState = BossState::Idle;
    bool ShieldBigger = false;
    float delayForMissile = 5;
    bool missileAlreadySpawn = false;  ///< A pair waits at its launch points.
    bool missileSpawned = false;       ///< The animation spawned the pair this attack waits for.
    int curMissile = 0;                ///< Missiles handed out so far.
    std::vector<HomingMissile*> missiles;

    /// The player's attack volume reaching the boss's body is a hit.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Animator* animator() const;
    void SpawnMissiles();
    HomingMissile* NextMissile();
    engine::Routine ShieldGrow();
    engine::Routine MissileAttack();
    engine::Routine ShieldDown();

    void OnIntroDetail(DvSender sender, const DvPayload& e);
    void OnAnimSpecific(DvSender sender, const DvPayload& e);
    void OnReduceShield(DvSender sender, const DvPayload& e);

    bool attacking_ = false;
};

}  // namespace vexor
