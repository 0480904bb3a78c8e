/*
 * Runs the player's body: its two forms, its attack volumes, its effects and sounds, and the guide
 * arrows around it. On waking it looks for its parts in the model and creates those that are
 * absent, so later code can rely on fixed slots for particles, sounds and strikes. After that it
 * is driven by notifications, mostly animation events, which arm strikes, end a transformation or
 * play a reaction. `vexorState` tells which form is active and changes only when a transformation
 * has finished, while `isTransforming` blocks a second one and hit reactions meanwhile.
 */
#include "game/city/character_manager.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/city/fighter_layers.h"
#include "game/city/guide_arrow_behaviour.h"
#include "game/city/movement_controller.h"
#include "game/city/observers.h"
#include "game/city/player_animation_events.h"
#include "game/city/special_sphere_behaviour.h"
#include "game/city/trigger_relay.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"

namespace vexor {

namespace {

// Prefers the child that came with the model, so a prepared part is kept as it is.
engine::GameObject* ChildOrNew(engine::Runtime& rt, engine::GameObject& parent, const char* name) {
    if (auto* child = parent.FindChild(name)) return child;
    return rt.CreateGameObject(name, &parent);
}

/// A trigger sphere relaying contacts with objects tagged `tag`.
TriggerRelay* TriggerSphere(engine::Runtime& rt, engine::GameObject& parent, const char* name, float radius,
                            engine::Vec3 at, const char* tag) {
    engine::GameObject* object = parent.FindChild(name);
    if (!object) {
        object = rt.CreateGameObject(name, &parent);
        // Only a newly created volume is positioned; one from the model keeps its own place. In
        // the same way the radius applies only if there is no collider yet, while layer and tag
        // are set in both cases.
        object->transform().SetLocalPosition(at);
    }
    object->SetLayer(FighterLayers::PlayerVolume);
    if (!object->GetComponent<engine::Collider>()) {
        auto* sphere = object->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(true);
    }
    auto* relay = object->GetComponent<TriggerRelay>();
    if (!relay) relay = object->AddComponent<TriggerRelay>();
    relay->tag = tag;
    return relay;
}

}  // namespace

void CharacterManager::Awake() {
    BuildMissingParts();
    // Read after the parts are built, since the camera target may have been created there.
    if (cameraTarget) cameraTargetRobotPosition = cameraTarget->transform().localPosition();
}

void CharacterManager::BuildMissingParts() {
    engine::Runtime& rt = runtime();
    engine::GameObject& self = gameObject();
    if (!movementController) movementController = self.GetComponent<MovementController>();
    if (!characterObject) characterObject = self.FindChild("Robot");
    if (!carObject) carObject = self.FindChild("Car");
    // A model without a "Robot" child is itself the robot. TransformToCar checks for this case
    // before hiding anything.
    if (!characterObject) characterObject = &self;
    if (!charAnimator) charAnimator = characterObject->GetComponentInChildren<engine::Animator>(true);
    if (carObject && !carAnimator) carAnimator = carObject->GetComponentInChildren<engine::Animator>(true);
    // The component is added to the object that holds each Animator, which need not be the
    // character's root.
    for (engine::Animator* animator : {charAnimator, carAnimator})
        if (animator && !animator->gameObject().GetComponent<PlayerAnimationEvents>())
            animator->gameObject().AddComponent<PlayerAnimationEvents>();
    if (carObject) carObject->SetActive(vexorState == VexorState::VexorState_CAR);

    if (!cameraTarget) cameraTarget = self.FindDescendantWithTag("PlayerCameraTarget");
    // Only the player gets a camera target made for it; for other characters the pointer may stay
    // null.
    if (!cameraTarget && characterType == CharacterType::PLAYER) {
        cameraTarget = rt.CreateGameObject("CameraTarget", &self);
        cameraTarget->SetTag("PlayerCameraTarget");
        cameraTarget->transform().SetLocalPosition({0, 1.5f, 0});
    }
    if (!guideArrowContainer) guideArrowContainer = ChildOrNew(rt, self, "GuideArrows");

    engine::GameObject* particles = ChildOrNew(rt, self, "Particles");
    if (characterParticles.empty()) particles->GetComponentsInChildren(characterParticles, true);
    // Slots 0 to 5 must exist: 1 to 3 go with the three attacks, 4 with being hit and 5 with
    // transforming. The fillers do not play on their own.
    while (characterParticles.size() < 6) {
        auto* object = rt.CreateGameObject("Particle" + std::to_string(characterParticles.size()), particles);
        auto* system = object->AddComponent<engine::ParticleSystem>();
        system->playOnAwake = false;
        characterParticles.push_back(system);
    }

    auto sources = self.GetComponents<engine::AudioSource>();
    while (sources.size() < 2)
        sources.push_back(self.AddComponent<engine::AudioSource>());
    // The two sources have separate jobs: 0 carries the engine loop and the footsteps, 1 the
    // one-shot effects, so an effect does not cut off the engine.
    audioSource = {sources[0], sources[1]};
    audioClip.clear();
    for (const auto& key : audioClipKeys) {
        // A model may come without some sounds: a missing one stays silent.
        std::shared_ptr<const engine::AudioClip> clip;
        if (GameMaster::instance && !key.empty()) {
            const auto& loaded = GameMaster::instance->loadedObjects;
            if (const auto found = loaded.find(key); found != loaded.end())
                clip = found->second.Share<engine::AudioClip>();
        }
        // A null is stored for a missing sound so that each clip keeps the index of its key: 0
        // hit, 1 transformation done, 2 footstep, 3 engine loop, 5 transformation start.
        audioClip.push_back(std::move(clip));
    }

    // What follows, the enemy sensor, the attack volumes and the special sphere, belongs to the
    // player alone.
    if (characterType != CharacterType::PLAYER) return;
    UseFighterLayers(rt);
    auto* sensor = TriggerSphere(rt, self, "Sensor", sensorRadius, {0, 1, 0}, "Enemy");
    sensor->onEnter = [this](engine::GameObject& enemy) {
        PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DETECTED,
                         DvPayload::Ref(enemy.shared_from_this()));
    };
    // The loss is reported by name, whereas the detection above hands over a reference to the
    // enemy.
    sensor->onExit = [this](engine::GameObject& enemy) {
        PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_LOST, DvPayload(enemy.name()));
    };
    // The order matters: attack event 1 uses "AttackRight", 2 "AttackLeft" and 3 "AttackKick", one
    // above the index in this list.
    const char* names[] = {"AttackRight", "AttackLeft", "AttackKick"};
    const engine::Vec3 places[] = {{0.6f, 1.2f, 1.2f}, {-0.6f, 1.2f, 1.2f}, {0, 0.6f, 1.4f}};
    for (int i = 0; i < 3; ++i) {
        auto* volume = TriggerSphere(rt, self, names[i], 1.2f, places[i], "Enemy");
        // Catches enemies that run into the volume during a strike. Contacts while it is not armed
        // do nothing.
        volume->onEnter = [this, i](engine::GameObject& enemy) {
            if (strikes_[i].armed) Land(i, enemy);
        };
        attackVolumes_[i] = volume;
    }
    if (!self.GetComponentInChildren<SpecialSphereBehaviour>(true)) {
        engine::GameObject* object = self.FindChild("SpecialSphere");
        if (!object) {
            object = rt.CreateGameObject("SpecialSphere", &self);
            object->transform().SetLocalPosition({0, 1, 0});
        }
        object->SetLayer(FighterLayers::PlayerVolume);
        object->AddComponent<SpecialSphereBehaviour>();
    }
}

void CharacterManager::OnEnable() {
    Observe(true);
}
void CharacterManager::OnDisable() {
    Observe(false);
}

// The same table is used for adding and removing, which keeps the two in step.
void CharacterManager::Observe(bool on) {
    using M = DvMessageCenter;
    ObserveAll(
        on,
        {
            {DvHandler::Of<&CharacterManager::OnAttackParticle>(this), M::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE},
            {DvHandler::Of<&CharacterManager::OnSpecialStart>(this), M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSTART},
            {DvHandler::Of<&CharacterManager::OnSpecialEnd>(this), M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEND},
            {DvHandler::Of<&CharacterManager::OnLookAt>(this), M::HACKNSLASH_CAMERATARGET_LOOKAT},
            {DvHandler::Of<&CharacterManager::OnIntroDrop>(this), M::HACKNSLASH_BATTLE_PLAYER_INTRODROP},
            {DvHandler::Of<&CharacterManager::OnGuideArrowAdd>(this), M::HACKNSLASH_BATTLE_GUIDEARROW_ADD},
            {DvHandler::Of<&CharacterManager::OnTransformFinished>(this), M::ANIMATION_EVENT_TRANSFORM_FINISHED},
            {DvHandler::Of<&CharacterManager::OnSpeedMag>(this), M::HACKNSLASH_PLAYER_SPEED_MAG},
            {DvHandler::Of<&CharacterManager::OnGotHit>(this), M::HACKNSLASH_BATTLE_PLAYER_GOT_HIT},
            {DvHandler::Of<&CharacterManager::OnPlayerDead>(this), M::HACKNSLASH_BATTLE_PLAYER_DEAD},
            {DvHandler::Of<&CharacterManager::OnChangeLevel>(this), M::HACKNSLASH_BROADCAST_CHANGE_LEVEL},
        });
}

// Null for an index out of range as well as for a sound that was not loaded; callers test the
// result before playing.
std::shared_ptr<const engine::AudioClip> CharacterManager::Clip(int index) const {
    return index >= 0 && index < static_cast<int>(audioClip.size()) ? audioClip[index] : nullptr;
}

// An effect that is still playing is left to finish rather than restarted.
void CharacterManager::PlayParticle(int slot) {
    if (slot >= 0 && slot < static_cast<int>(characterParticles.size()) && characterParticles[slot] &&
        !characterParticles[slot]->isPlaying())
        characterParticles[slot]->Play();
}

void CharacterManager::StopParticle(int slot) {
    if (slot >= 0 && slot < static_cast<int>(characterParticles.size()) && characterParticles[slot])
        characterParticles[slot]->Stop();
}

void CharacterManager::PlayEffect(int clip) {
    if (auto c = Clip(clip); c && audioSource[1] && audioSource[1]->isActiveAndEnabled())
        audioSource[1]->PlayOneShot(c);
}

void CharacterManager::PlayFootstep() {
    // In car form source 0 belongs to the engine loop, so step events are ignored there.
    if (vexorState != VexorState::VexorState_ROBOT) return;
    if (auto c = Clip(2); c && audioSource[0] && audioSource[0]->isActiveAndEnabled()) audioSource[0]->PlayOneShot(c);
}

void CharacterManager::Transform() {
    // Without a car model there is nothing to change into, and a running change must end before
    // the next one starts.
    if (!carObject || isTransforming) return;
    StartRoutine(vexorState == VexorState::VexorState_ROBOT ? TransformToCar() : TransformToRobot());
}

// Hides the robot at once, shows the car and waits for the change to end. Only then does
// `vexorState` become the car, so speed messages do not touch the engine's pitch before the loop
// is set up.
engine::Routine CharacterManager::TransformToCar() {
    PlayParticle(5);
    isTransforming = true;
    // If the robot is the character's own object, hiding it would switch off this component and
    // the car child with it.
    if (characterObject != &gameObject()) characterObject->SetActive(false);
    carObject->SetActive(true);
    PlayEffect(5);
    if (cameraTarget) {
        // The current robot position is saved so that the change back can restore it.
        cameraTargetRobotPosition = cameraTarget->transform().localPosition();
        cameraTarget->transform().SetLocalPosition({0, 0, 0});
    }
    co_await WaitTransformation();
    vexorState = VexorState::VexorState_CAR;
    PlayEffect(1);
    if (auto engineLoop = Clip(3); engineLoop && audioSource[0]) {
        audioSource[0]->SetClip(engineLoop);
        audioSource[0]->SetLoop(true);
        audioSource[0]->Play();
    }
    co_await engine::NextFrame{};
    PostNotification(this, DvMessageCenter::HACKNSLASH_PLAYER_TRANSFORM_FINISHED,
                     DvPayload(VexorState::VexorState_CAR));
}

// Works the other way round from TransformToCar: the car stays visible while its animation plays,
// and the robot replaces it only after the wait.
engine::Routine CharacterManager::TransformToRobot() {
    PlayParticle(5);
    isTransforming = true;
    if (carAnimator) carAnimator->SetTrigger("Transform2Vexor");
    // Ends the engine loop before the change; source 0 is handed back to the footsteps further
    // down.
    if (audioSource[0]) audioSource[0]->Stop();
    PlayEffect(5);
    if (cameraTarget) cameraTarget->transform().SetLocalPosition(cameraTargetRobotPosition);
    co_await WaitTransformation();
    carObject->SetActive(false);
    characterObject->SetActive(true);
    vexorState = VexorState::VexorState_ROBOT;
    co_await engine::NextFrame{};
    if (audioSource[0]) {
        // The engine's pitch followed the speed, so it has to return to 1 or the footsteps would
        // sound shifted.
        audioSource[0]->SetPitch(1);
        audioSource[0]->SetLoop(false);
        if (auto step = Clip(2)) audioSource[0]->SetClip(step);
    }
    PlayEffect(1);
    PostNotification(this, DvMessageCenter::HACKNSLASH_PLAYER_TRANSFORM_FINISHED,
                     DvPayload(VexorState::VexorState_ROBOT));
}

// Waits until `isTransforming` is cleared. With a car animator that is left to
// OnTransformFinished; without one no such event can be expected, so elapsed time ends the wait.
// If `transformSeconds` were 1 and each frame took 0.25 seconds, the fourth frame would end it.
engine::Routine CharacterManager::WaitTransformation() {
    double waited = 0;
    while (isTransforming) {
        co_await engine::NextFrame{};
        waited += runtime().time().deltaTime;
        if (!carAnimator && waited >= transformSeconds) isTransforming = false;
    }
}

void CharacterManager::Land(int volume, engine::GameObject& enemy) {
    auto& hit = strikes_[volume].hit;
    // An enemy is hit once per strike, even if it leaves the volume and comes back. Enemies are
    // told apart by name, so two with the same name count as one.
    if (std::find(hit.begin(), hit.end(), enemy.name()) != hit.end()) return;
    hit.push_back(enemy.name());
    PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(enemy.name()));
}

// Opens a volume for `kStrikeSeconds`. The hit list is emptied first, so each strike can reach the
// same enemies again.
engine::Routine CharacterManager::Strike(int volume) {
    StrikeState& strike = strikes_[volume];
    strike.armed = true;
    strike.hit.clear();
    // Enemies already standing in the volume cause no new contact, so they are hit here; later
    // arrivals go through the volume's `onEnter`.
    for (engine::GameObject* enemy : attackVolumes_[volume]->Inside())
        Land(volume, *enemy);
    co_await engine::WaitForSeconds(kStrikeSeconds);
    strike.armed = false;
}

void CharacterManager::OnAttackParticle(DvSender, const DvPayload& e) {
    if (characterType != CharacterType::PLAYER) return;
    const auto* slot = e.TryGet<std::int32_t>();
    if (!slot) return;
    PlayParticle(*slot);
    // Slots 1 to 3 are attacks and map to volumes 0 to 2: slot 3 plays its particle and arms
    // "AttackKick". Other slots only play their particle.
    if (*slot >= 1 && *slot <= 3 && attackVolumes_[*slot - 1]) StartRoutine(Strike(*slot - 1));
}

void CharacterManager::OnSpecialStart(DvSender, const DvPayload&) {
    // While this is set, OnGotHit shows no reaction, so a hit does not interrupt the special
    // attack's animation.
    onSpecialAttack = true;
}
void CharacterManager::OnSpecialEnd(DvSender, const DvPayload&) {
    onSpecialAttack = false;
}

void CharacterManager::OnLookAt(DvSender, const DvPayload& e) {
    const auto* x = e.TryGet<float>();
    if (!x || !cameraTarget) return;
    const engine::Vec3 model = transform().position();
    // Only x comes from the payload, height and depth are the character's own: a value of 5 with
    // the character at (1, 0, 3) looks at (5, 0, 3).
    cameraTarget->transform().LookAt({*x, model.y, model.z});
}

void CharacterManager::OnIntroDrop(DvSender, const DvPayload&) {
    if (charAnimator) charAnimator->SetTrigger("DoIntroDrop");
}

void CharacterManager::OnGuideArrowAdd(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<GuideArrowData>();
    if (!data || !guideArrowContainer) return;
    auto target = data->targetTransform.lock();
    if (!target) return;
    int id = data->arrowID;
    // Buildings send a negated id, which is used unchanged. An id of 0 means the number has to be
    // read from the target's name, and a name without one is logged and skipped.
    if (id == 0) {
        const auto parsed = IdFromName(target->name());
        if (!parsed) {
            runtime().log().Warning("guide arrow for \"" + target->name() + "\" without an id in its name; ignored");
            return;
        }
        id = *parsed;
    }
    engine::Runtime& rt = runtime();
    engine::GameObject* arrow = nullptr;
    // A request without a template, or one whose template yields no object, still gets an arrow: a
    // bare object is created below and given the behaviour.
    if (!data->arrowObject.templateName.empty())
        arrow = rt.Instantiate(engine::TemplateData{data->arrowObject.templateName, "", data->arrowObject.data},
                               guideArrowContainer->transform().position(), {}, guideArrowContainer,
                               "Arrow_" + std::to_string(id));
    if (!arrow) arrow = rt.CreateGameObject("Arrow_" + std::to_string(id), guideArrowContainer);
    arrow->transform().SetLocalPosition({0, 0, 0});
    auto* behaviour = arrow->GetComponent<GuideArrowBehaviour>();
    if (!behaviour) behaviour = arrow->AddComponent<GuideArrowBehaviour>();
    behaviour->arrowID = id;
    behaviour->target = target;
}

void CharacterManager::OnTransformFinished(DvSender, const DvPayload&) {
    // Releases WaitTransformation, which checks this flag each frame.
    isTransforming = false;
}

void CharacterManager::OnSpeedMag(DvSender, const DvPayload& e) {
    const auto* magnitude = e.TryGet<float>();
    if (!magnitude || !isAlive || vexorState != VexorState::VexorState_CAR || !audioSource[0]) return;
    // Half the speed, but never below 0.3, so an idle engine stays audible: 2 gives a pitch of 1,
    // while 0.4 would give 0.2 and is raised to 0.3.
    audioSource[0]->SetPitch(std::max(0.3f, *magnitude * 0.5f));
}

// Shows the hit only; health is not changed here. Nothing is shown during a transformation, a
// special attack or after death.
void CharacterManager::OnGotHit(DvSender, const DvPayload&) {
    if (characterType != CharacterType::PLAYER || isTransforming || !isAlive || onSpecialAttack) return;
    PlayParticle(4);
    PlayEffect(0);
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("GotHit");
}

void CharacterManager::OnPlayerDead(DvSender, const DvPayload&) {
    if (characterType != CharacterType::PLAYER) return;
    isAlive = false;
    // The message may arrive more than once, but the death animation is triggered a single time.
    if (deadShown_) return;
    deadShown_ = true;
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("Dead");
}

void CharacterManager::OnChangeLevel(DvSender, const DvPayload&) {
    // Saved before leaving so that the next visit to the map can put the player back here instead
    // of at the layout's spawn point.
    if (characterType == CharacterType::PLAYER && GameMaster::instance)
        GameMaster::instance->coreMapStatus.playerLastPosition = transform().position();
}

}  // namespace vexor
