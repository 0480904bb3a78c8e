/*
 * Runs an enemy from activation to its return to the pool, together with the volume that deals its
 * blows. OnEnable resets the fighter and LosePlayer starts the patrol; the detection relay or a
 * position message leads to FindPlayer, which starts the chase and the attack loop. ChangeState
 * swaps the routine behind each state, while hits arrive as messages carrying the enemy's name and
 * end in DeathSequence. Walking is left to the movement component, and the crowd, spawn point and
 * pool are reached by notifications.
 */
#include "game/city/enemy_main_game_behaviour.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/city/dravimoor_rvo_movement.h"
#include "game/city/fighter_layers.h"
#include "game/city/fighter_stats.h"
#include "game/city/observers.h"
#include "game/city/trigger_relay.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"

namespace vexor {

using M = DvMessageCenter;

// ---- attack volume

void EnemyAttackSphere::Awake() {
    // A collider set up on the object keeps its own shape; the unit sphere is a fallback.
    if (!gameObject().GetComponent<engine::Collider>()) {
        auto* sphere = gameObject().AddComponent<engine::SphereCollider>();
        sphere->SetRadius(1.0f);
        sphere->SetIsTrigger(true);
    }
    relay_ = gameObject().GetComponent<TriggerRelay>();
    if (!relay_) relay_ = gameObject().AddComponent<TriggerRelay>();
    relay_->tag = "Player";
    // Catches a player who walks in while a strike is open. Outside a strike, entering does
    // nothing.
    relay_->onEnter = [this](engine::GameObject&) {
        if (armed_) Land();
    };
}

void EnemyAttackSphere::Land() {
    // Disarming on the hit limits a strike to one hit, even if the player leaves and enters again
    // before the time is up.
    armed_ = false;
    PostNotification(this, M::HACKNSLASH_BATTLE_PLAYER_GOT_HIT, DvPayload(static_cast<std::int32_t>(damage)));
}

void EnemyAttackSphere::Strike() {
    if (!relay_ || !CanOwnRoutines()) return;
    armed_ = true;
    // A player already inside causes no new enter event, so the strike has to land here at once.
    // Otherwise the volume stays armed for strikeSeconds.
    if (!relay_->Inside().empty()) {
        Land();
        return;
    }
    StartRoutine(StrikeRoutine());
}

engine::Routine EnemyAttackSphere::StrikeRoutine() {
    co_await engine::WaitForSeconds(strikeSeconds);
    armed_ = false;
}

// ---- the fighter

namespace {

/// A volume of the enemy rides on a kinematic body of its own, on the layer that meets only the robot: the enemy's
/// body then stays its capsule, and a crowd of enemies costs no contacts between their sensors.
void OwnVolumeBody(engine::GameObject& volume) {
    // The layer is set even when the volume already has a body; that body's own settings are left
    // alone.
    volume.SetLayer(FighterLayers::EnemyVolume);
    if (volume.GetComponent<engine::Rigidbody>()) return;
    auto* body = volume.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
}

}  // namespace

void EnemyMainGameBehaviour::Awake() {
    engine::Runtime& rt = runtime();
    engine::GameObject& self = gameObject();
    self.SetTag("Enemy");
    self.SetLayer(FighterLayers::Enemy);
    UseFighterLayers(rt);
    if (!movementRVO) movementRVO = self.GetComponent<DravimoorRVOMovement>();
    if (!movementRVO) movementRVO = self.AddComponent<DravimoorRVOMovement>();
    engine::GameObject* detection = self.FindChild("Detection");
    if (!detection) {
        detection = rt.CreateGameObject("Detection", &self);
        detection->transform().SetLocalPosition({0, 1, 0});
        OwnVolumeBody(*detection);
        auto* sphere = detection->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(detectionRadius);
        sphere->SetIsTrigger(true);
    }
    // Covers a Detection object that came with the model. For the one created above it just sets
    // the layer again.
    OwnVolumeBody(*detection);
    auto* relay = detection->GetComponent<TriggerRelay>();
    if (!relay) relay = detection->AddComponent<TriggerRelay>();
    relay->tag = "Player";
    // The relay reports entering and leaving of objects tagged Player, and these two calls begin
    // and end the chase of an ordinary enemy.
    relay->onEnter = [this](engine::GameObject& player) { OnPlayerDetected(player); };
    relay->onExit = [this](engine::GameObject&) { OnPlayerLeft(); };
    if (!attackSphere) attackSphere = self.GetComponentInChildren<EnemyAttackSphere>(true);
    if (!attackSphere) {
        engine::GameObject* strike = self.FindChild("AttackSphere");
        if (!strike) {
            strike = rt.CreateGameObject("AttackSphere", &self);
            strike->transform().SetLocalPosition({0, 1, 1.2f});
        }
        OwnVolumeBody(*strike);
        attackSphere = strike->AddComponent<EnemyAttackSphere>();
    }
    // An attack sphere found on the model has not been through the branch above, so it gets its
    // layer and body here.
    OwnVolumeBody(attackSphere->gameObject());
    engine::GameObject* holder = self.FindChild("Particles");
    if (!holder) holder = rt.CreateGameObject("Particles", &self);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // The child's index is the slot number, so the order under the holder matters. Here slot 1
        // is played on a hit and slot 2 on death; the spawn point plays slot 0.
        engine::GameObject* slot = holder->GetChild(i);
        if (!slot) slot = rt.CreateGameObject("Particle" + std::to_string(i), holder);
        particles[i] = slot->GetComponent<engine::ParticleSystem>();
        if (!particles[i]) {
            // A model without this effect gets a small puff that ends by itself (the engine's default loops).
            particles[i] = slot->AddComponent<engine::ParticleSystem>();
            particles[i]->playOnAwake = false;
            engine::ParticleEmission& puff = particles[i]->emission;
            puff.loop = false;
            puff.duration = 0.2f;
            // No steady emission: the puff is a single burst of 10 particles, which is also the
            // limit.
            puff.rateOverTime = 0;
            puff.burstCount = puff.maxParticles = 10;
            puff.startLifetime = 0.5f;
            puff.startSpeed = 2;
            puff.startSize = 0.3f;
            puff.coneAngle = 180;
            puff.cullDistance = 40;
        }
    }
    if (!sound) sound = self.GetComponent<engine::AudioSource>();
    if (!sound) sound = self.AddComponent<engine::AudioSource>();
}

// Pooled enemies are enabled again and again, so everything a former life changed, such as health,
// flags and the despawn mark, is reset here and not in Awake.
void EnemyMainGameBehaviour::OnEnable() {
    if (!isFinalBattle) {
        // The id is read again on each enabling, since the name may have changed; a name without
        // an id keeps the former value.
        if (const auto id = IdFromName(gameObject().name())) thisEnemyID = *id;
    }
    Observe(true);
    isAlive = canAttack = true;
    currentHealth = health;
    playerIsFound = isAttackingPlayer = false;
    despawning_ = false;
    // Must come before LosePlayer below: the patrol sets a target there, and the movement ignores
    // targets while it may not move.
    if (movementRVO) movementRVO->SetCanMove(true);
    if (attackSphere) attackSphere->damage = attackPower;
    // Done once, on the first enabling: finds the animator, even on an inactive child, and passes
    // the configured speeds to the movement and its agent.
    if (firstEnabling_) {
        firstEnabling_ = false;
        charAnimator = gameObject().GetComponentInChildren<engine::Animator>(true);
        if (movementRVO) movementRVO->animator = charAnimator;
        if (!attackSphere) runtime().log().Warning("WARNING ATTACKSPHER NOT SET");
        if (movementRVO) {
            movementRVO->maxSpeed = moveSpeed;
            movementRVO->rotationSpeed = rotationSpeed;
            if (movementRVO->agent) movementRVO->agent->SetMaxSpeed(moveSpeed);
        }
    }
    // Puts an ordinary enemy on patrol. A boss or final battle enemy returns from it at once while
    // the player lives, and waits for OnSetPlayerPos.
    LosePlayer();
}

void EnemyMainGameBehaviour::OnDisable() {
    Observe(false);
    AI_State = AIState::NONE;
}

void EnemyMainGameBehaviour::Observe(bool on) {
    using E = EnemyMainGameBehaviour;
    ObserveAll(on, {
                       {DvHandler::Of<&E::OnCrowdPos>(this), M::HACKNSLASH_AISTATE_CROWD_POS},
                       {DvHandler::Of<&E::OnGotHit>(this), M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT},
                       {DvHandler::Of<&E::OnGotHitSpecial>(this), M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC},
                       {DvHandler::Of<&E::OnSetPlayerPos>(this), M::HACKNSLASH_ENEMY_SETPLAYERPOS},
                       {DvHandler::Of<&E::OnPlayerDead>(this), M::HACKNSLASH_BATTLE_PLAYER_DEAD},
                       {DvHandler::Of<&E::OnAttackItem>(this), M::GAMEMANAGER_ITEM_ATK},
                   });
}

void EnemyMainGameBehaviour::ChangeState(AIState state) {
    if (!CanOwnRoutines()) return;
    // Stopping all three first means at most one state routine runs. The attack cooldown and the
    // despawn delay are started without these keys, so they run on through a change of state.
    StopRoutine(kRandomWalk);
    StopRoutine(kAttackPlayer);
    StopRoutine(kDeathSequence);
    AI_State = state;
    switch (state) {
        case AIState::RANDOM_WALK:
            StartRoutine(RandomWalk(), kRandomWalk);
            break;
        case AIState::ATTACKING_PLAYER:
            StartRoutine(AttackPlayer(), kAttackPlayer);
            break;
        case AIState::DEAD:
            StartRoutine(DeathSequence(), kDeathSequence);
            break;
        case AIState::NONE:
            break;
    }
}

engine::Routine EnemyMainGameBehaviour::RandomWalk() {
    auto* random = runtime().FindService<engine::Random>();
    while (!playerIsFound) {
        engine::Vec2 r;
        // Draws again until the point lies in the unit circle, which spreads directions evenly;
        // taking points from the whole square would favour its corners.
        do {
            r = random ? engine::Vec2{random->Range(-1.0f, 1.0f), random->Range(-1.0f, 1.0f)} : engine::Vec2{};
        } while (r.SqrLength() > 1);
        // Maps the circle onto the ring between the two radii. With radii 2 and 6, r = (0.5, 0)
        // gives 2 + 0.5 * 4 = 4 units along x, and a length of 1 gives 6.
        const engine::Vec2 offset = r.Normalized() * patrolMinRadius + r * (patrolMaxRadius - patrolMinRadius);
        if (movementRVO) movementRVO->MoveToPosition(transform().position() + engine::Vec3{offset.x, 0, offset.y});
        // The next goal comes after this time whether or not the last one was reached.
        co_await engine::WaitForSeconds(randomWalkWaitTime);
    }
}

engine::Routine EnemyMainGameBehaviour::AttackPlayer() {
    while (playerIsFound && isAlive) {
        auto player = playerTranform.lock();
        if (!player) break;
        // The flag stays set until AttackCooldown clears it, so this loop can check the distance
        // each frame without striking each frame. The range is measured to the player itself, not
        // to the crowd offset the enemy walks to.
        if (!isAttackingPlayer &&
            engine::Distance(transform().position(), player->transform().position()) <= attackDistance) {
            isAttackingPlayer = true;
            if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("DoAttack");
            if (attackSphere) attackSphere->Strike();
            StartRoutine(AttackCooldown());
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine EnemyMainGameBehaviour::AttackCooldown() {
    // Counted from the start of the attack: with attackDelay 1.5 the next one can begin 1.5 s
    // later. Losing the player does not shorten it.
    co_await engine::WaitForSeconds(attackDelay);
    isAttackingPlayer = false;
}

void EnemyMainGameBehaviour::OnPlayerDetected(engine::GameObject& player) {
    // Bosses do not react to the sensor; their target comes through OnSetPlayerPos.
    if (isBoss || !playerAlive || !isAlive) return;
    FindPlayer(player.shared_from_this());
}

void EnemyMainGameBehaviour::FindPlayer(const std::shared_ptr<engine::GameObject>& player) {
    // Repeated position messages would otherwise restart the chase and the attack loop.
    if (playerIsFound) return;
    playerIsFound = true;
    despawning_ = false;
    // The target and playerIsFound must be set before ChangeState, because AttackPlayer tests both
    // and ends without them.
    playerTranform = player;
    PostNotification(this, M::HACKNSLASH_AISTATE_PLAYER_FOUND, DvPayload(gameObject().name()));
    if (movementRVO) movementRVO->MoveToPlayer(player);
    ChangeState(AIState::ATTACKING_PLAYER);
}

void EnemyMainGameBehaviour::OnPlayerLeft() {
    if (isAlive) LosePlayer();
}

void EnemyMainGameBehaviour::LosePlayer() {
    // A boss or final battle enemy never gives up a living player, even when the player leaves the
    // sensor.
    if ((isBoss || isFinalBattle) && playerAlive) return;
    PostNotification(this, M::HACKNSLASH_AISTATE_PLAYER_LOST, DvPayload(gameObject().name()));
    // The crowd place is released by its id, so this has to precede the reset to -1.
    PostNotification(this, M::HACKNSLASH_BATTLE_ENEMY_RELEASECC, DvPayload(static_cast<std::int32_t>(crowdID)));
    crowdID = -1;
    if (movementRVO) {
        // Without this the next chase would start with the offset of the place just released,
        // until OnCrowdPos brings a new one.
        movementRVO->playerOffset = {};
        movementRVO->Stop();
    }
    // Cleared before the change of state, since RandomWalk loops only while no player is found.
    // Stop also has to come first, or it would wipe the patrol's new goal.
    playerIsFound = false;
    if (!isBoss) ChangeState(AIState::RANDOM_WALK);
}

void EnemyMainGameBehaviour::OnCrowdPos(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<CrowdControlData>();
    // The message reaches all enemies; the name tells which of them the place is for.
    if (!data || data->name != gameObject().name()) return;
    crowdID = data->crowdID;
    if (movementRVO) movementRVO->playerOffset = data->crowdPosOffset;
}

void EnemyMainGameBehaviour::OnSetPlayerPos(DvSender, const DvPayload& e) {
    if (!(isBoss || isFinalBattle) || !isAlive || !playerAlive) return;
    if (auto player = e.GetRef<engine::GameObject>()) FindPlayer(player);
}

void EnemyMainGameBehaviour::OnPlayerDead(DvSender, const DvPayload&) {
    if (!playerAlive) return;
    // Set before LosePlayer, which would otherwise refuse to release a boss or final battle enemy.
    // OnEnable does not restore it.
    playerAlive = false;
    if (isAlive) LosePlayer();
}

void EnemyMainGameBehaviour::OnAttackItem(DvSender, const DvPayload&) {}

void EnemyMainGameBehaviour::OnGotHit(DvSender, const DvPayload& e) {
    if (const auto* name = e.TryGet<std::string>(); name && *name == gameObject().name() && isAlive) TakeHit(false);
}

void EnemyMainGameBehaviour::OnGotHitSpecial(DvSender, const DvPayload& e) {
    if (const auto* name = e.TryGet<std::string>(); name && *name == gameObject().name() && isAlive) TakeHit(true);
}

void EnemyMainGameBehaviour::TakeHit(bool special) {
    if (special) {
        transform().Translate(transform().forward() * -5.0f);
        // The agent is moved along with the object so that both agree on the position, provided it
        // stands on the mesh.
        if (movementRVO && movementRVO->agent && movementRVO->agent->isOnNavMesh())
            movementRVO->agent->Warp(transform().position());
    } else {
        PostNotification(this, M::UIBUTTON_CHARGE_START, DvPayload(1));
    }
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("GotHit");
    PlaySound(0);
    PlayParticle(1);
    canAttack = true;
    const float power = static_cast<float>(otherAttackPower);
    // A special hit does half the damage: where a normal one takes 20, it takes 10.
    currentHealth -= DamageTaken(power, defense) / (special ? 2.0f : 1.0f);
    // Negative ids mark the enemies that report health to the boss bar, in percent: 50 left of 200
    // is sent as 25. A health of 0 or less sends 0 and avoids the division.
    if (thisEnemyID < 0)
        PostNotification(this, M::HACKNSLASH_BATTLE_BOSS_HP_UPDATE,
                         DvPayload(health > 0 ? currentHealth / health * 100 : 0.0f));
    if (currentHealth <= 0) ChangeState(AIState::DEAD);
}

engine::Routine EnemyMainGameBehaviour::DeathSequence() {
    // Goes first because the hit, detection and player position handlers all test it, so nothing
    // can hurt or rouse the enemy while it dies.
    isAlive = false;
    // The same releases as in LosePlayer, made here directly because that method may refuse for a
    // boss and would otherwise start a new patrol.
    PostNotification(this, M::HACKNSLASH_AISTATE_PLAYER_LOST, DvPayload(gameObject().name()));
    PostNotification(this, M::HACKNSLASH_BATTLE_ENEMY_RELEASECC, DvPayload(static_cast<std::int32_t>(crowdID)));
    crowdID = -1;
    if (movementRVO) movementRVO->Stop();
    playerIsFound = canAttack = false;
    PostNotification(this, M::HACKNSLASH_BATTLE_ENEMY_DIED, DvPayload(static_cast<std::int32_t>(thisEnemyID)));
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("Dead");
    PlayParticle(2);
    PlaySound(2);
    // Leaves time for the death effects before the object goes away.
    co_await engine::WaitForSeconds(2);
    // Bosses and enemies with negative ids are destroyed; the others go back for reuse.
    if (isBoss || thisEnemyID < 0) {
        runtime().Destroy(&gameObject());
        co_return;
    }
    ReturnToPool();
}

void EnemyMainGameBehaviour::ReturnToPool() {
    auto data = std::make_shared<EnemyDespawnData>();
    data->enemyObject = gameObject().shared_from_this();
    // The spawn point compares spawnID with its own id and looks up enemyID in its map, so both
    // must still be those of this life.
    data->spawnID = spawnID;
    data->enemyID = thisEnemyID;
    PostNotification(this, M::HACKNSLASH_BATTLE_ENEMY_RETURN2POOL, DvPayload::Record(data));
}

void EnemyMainGameBehaviour::Despawn() {
    // An enemy that is chasing, dying or already leaving ignores the call.
    if (playerIsFound || !isAlive || despawning_ || !CanOwnRoutines()) return;
    despawning_ = true;
    StartRoutine(DespawnRoutine());
}

engine::Routine EnemyMainGameBehaviour::DespawnRoutine() {
    co_await engine::WaitForSeconds(2);
    despawning_ = false;
    // The state may have changed during the wait: an enemy that has found the player stays, and a
    // dying one is returned by DeathSequence instead.
    if (playerIsFound || !isAlive) co_return;
    if (movementRVO) movementRVO->Stop();
    // Copied before ReturnToPool, so the arrow removal names this enemy whatever the listeners do
    // to the object.
    const int id = thisEnemyID;
    ReturnToPool();
    PostNotification(this, M::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE, DvPayload(static_cast<std::int32_t>(id)));
}

void EnemyMainGameBehaviour::PlayParticle(int slot) {
    if (slot >= 0 && slot < static_cast<int>(particles.size()) && particles[slot]) particles[slot]->Play();
}

void EnemyMainGameBehaviour::PlaySound(int index) {
    // A missing key, source or game master means silence, not an error, and so does a key whose
    // clip is not among the loaded objects.
    if (index < 0 || index >= static_cast<int>(soundKeys.size()) || soundKeys[index].empty() || !sound ||
        !sound->isActiveAndEnabled() || !GameMaster::instance)
        return;
    const auto& loaded = GameMaster::instance->loadedObjects;
    const auto found = loaded.find(soundKeys[index]);
    if (auto clip = found != loaded.end() ? found->second.Share<engine::AudioClip>() : nullptr)
        sound->PlayOneShot(clip);
}

}  // namespace vexor
