#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "game/city/chara_base_behaviour.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace vexor {

class DravimoorRVOMovement;
class TriggerRelay;

/// The attack volume of an enemy: a strike lands once, on the robot (tagged "Player") inside the volume or on it
/// entering within `strikeSeconds`, as HACKNSLASH_BATTLE_PLAYER_GOT_HIT with `damage`.
class EnemyAttackSphere : public engine::Component {
public:
    int damage = 10;
    float strikeSeconds = 0.3f;
    void Strike();

protected:
    void Awake() override;

private:
    engine::Routine StrikeRoutine();
    void Land();
    TriggerRelay* relay_ = nullptr;
    bool armed_ = false;
};

/// An enemy or boss of the city: random walk until its detection volume meets the player, then the chase with a
/// crowd slot and attacks within `attackDistance`, hits and death; pooled enemies are only disabled, so every
/// state routine ("AI_RandomWalk", "AI_AttackPlayer", "AI_DeathSequence") ends on disable and on each change.
///
/// The model is content; a model without them gets a detection volume ("Detection", a trigger sphere of
/// `detectionRadius`), an attack volume ("AttackSphere") in front and three particle slots (0 spawn, 1 hit, 2
/// death). Sound clips are registry keys: 0 hit, 2 death.
class EnemyMainGameBehaviour : public CharaBaseBehaviour {
public:
    static constexpr const char* kRandomWalk = "AI_RandomWalk";
    static constexpr const char* kAttackPlayer = "AI_AttackPlayer";
    static constexpr const char* kDeathSequence = "AI_DeathSequence";

    /// Enemies walk at a pace the robot can outrun; a template sets its own.
    EnemyMainGameBehaviour() { moveSpeed = 4; }

    // Configured.
    EnemyAttackSphere* attackSphere = nullptr;
    bool isBoss = false;
    float randomWalkWaitTime = 10;
    float attackDistance = 2;
    float patrolMaxRadius = 2;
    float patrolMinRadius = 1;
    /// Wider than the waiting ring of chasers without a crowd slot (5 to 6 out on both axes), so they keep the robot.
    float detectionRadius = 10;
    /// An enemy of the final battle's arena: like a boss it starts the chase on HACKNSLASH_ENEMY_SETPLAYERPOS and
    /// keeps it while the player lives; its id is set by the arena, not read from its name.
    bool isFinalBattle = false;
    std::array<std::string, 3> soundKeys{"city_enemy_hit", "", "city_enemy_die"};

    // State.
    std::weak_ptr<engine::GameObject> playerTranform;
    bool playerAlive = true;
    DravimoorRVOMovement* movementRVO = nullptr;
    std::array<engine::ParticleSystem*, 3> particles{};
    engine::AudioSource* sound = nullptr;
    AIState AI_State = AIState::NONE;
    int crowdID = -1;
    int thisEnemyID = 0;
    int spawnID = 0;
    bool playerIsFound = false;
    bool isAttackingPlayer = false;
    int otherAttackPower = 100;

    void ChangeState(AIState state);
    /// The hotspot lost the player: unless chasing, back to the pool after 2 s (with its arrow removed).
    void Despawn();
    /// A thing tagged "Player" entered (or left) the detection volume.
    void OnPlayerDetected(engine::GameObject& player);
    void OnPlayerLeft();
    void PlayParticle(int slot);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Observe(bool on);
    void FindPlayer(const std::shared_ptr<engine::GameObject>& player);
    void LosePlayer();
    void TakeHit(bool special);
    void PlaySound(int index);
    /// HACKNSLASH_BATTLE_ENEMY_RETURN2POOL for this enemy: the manager pools it, its hotspot forgets it.
    void ReturnToPool();
    engine::Routine RandomWalk();
    engine::Routine AttackPlayer();
    engine::Routine AttackCooldown();
    engine::Routine DeathSequence();
    engine::Routine DespawnRoutine();

    void OnCrowdPos(DvSender sender, const DvPayload& e);
    void OnGotHit(DvSender sender, const DvPayload& e);
    void OnGotHitSpecial(DvSender sender, const DvPayload& e);
    void OnSetPlayerPos(DvSender sender, const DvPayload& e);
    void OnPlayerDead(DvSender sender, const DvPayload& e);
    void OnAttackItem(DvSender sender, const DvPayload& e);

    bool firstEnabling_ = true;
    bool despawning_ = false;
};

}  // namespace vexor
