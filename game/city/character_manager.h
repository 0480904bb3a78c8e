#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace vexor {

class MovementController;
class TriggerRelay;

/// The character model's own side: its robot and car bodies with their animators, the two transformation
/// sequences, particles, sounds, the camera-target point, the player's near-enemy sensor and attack volumes, and the
/// guide arrows.
///
/// The model is content; parts it leaves out are made on waking with plain defaults, so any model can be played:
/// children "Robot" and "Car" (the bodies; a model with neither uses itself as its robot body and has no car), a
/// child tagged "PlayerCameraTarget", "GuideArrows", "Sensor" (a trigger sphere), "AttackRight", "AttackLeft",
/// "AttackKick" (trigger spheres that hit only while a strike of the clip arms them), six particle slots under
/// "Particles" and two audio sources. Sound clips are registry keys (`audioClipKeys`), missing ones stay silent.
///
/// Particle slots: 0 movement dust, 1-3 attack particles (right, left, kick), 4 hit spark, 5 transformation.
/// Sound clips: 0 got hit, 1 swing, 2 footstep, 3 engine loop, 5 transformation.
class CharacterManager : public engine::Component {
public:
    static constexpr float kStrikeSeconds = 0.25f;

    CharacterType characterType = CharacterType::PLAYER;
    MovementController* movementController = nullptr;
    VexorState vexorState = VexorState::VexorState_ROBOT;
    engine::GameObject* cameraTarget = nullptr;
    engine::Vec3 cameraTargetRobotPosition;
    engine::GameObject* characterObject = nullptr;
    engine::GameObject* carObject = nullptr;
    engine::Animator* charAnimator = nullptr;
    engine::Animator* carAnimator = nullptr;
    std::vector<engine::ParticleSystem*> characterParticles;
    engine::GameObject* guideArrowContainer = nullptr;
    std::array<engine::AudioSource*, 2> audioSource{};
    std::vector<std::string> audioClipKeys{"city_hit", "city_swing", "city_step", "city_engine", "", "city_transform"};
    std::vector<std::shared_ptr<const engine::AudioClip>> audioClip;
    bool onSpecialAttack = false;
    bool isTransforming = false;
    bool isAlive = true;
    /// The near-enemy sensor's radius, for a model without its own.
    float sensorRadius = 8;
    float transformSeconds = 0.8f;

    bool hasCarForm() const { return carObject != nullptr; }
    /// Starts the sequence towards the other form.
    void Transform();
    void PlayParticle(int slot);
    void StopParticle(int slot);
    /// A one-shot effect clip on source 1.
    void PlayEffect(int clip);
    void PlayFootstep();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildMissingParts();
    void Observe(bool on);
    engine::Routine TransformToCar();
    engine::Routine TransformToRobot();
    /// Until the transformation clip says it is done (ANIMATION_EVENT_TRANSFORM_FINISHED); a car body without an
    /// animator has no clip to say it, and changes form after `transformSeconds`.
    engine::Routine WaitTransformation();
    /// Arms an attack volume for `kStrikeSeconds`: each enemy inside it or entering it meanwhile is hit once.
    engine::Routine Strike(int volume);
    void Land(int volume, engine::GameObject& enemy);
    std::shared_ptr<const engine::AudioClip> Clip(int index) const;

    void OnAttackParticle(DvSender sender, const DvPayload& e);
    void OnSpecialStart(DvSender sender, const DvPayload& e);
    void OnSpecialEnd(DvSender sender, const DvPayload& e);
    void OnLookAt(DvSender sender, const DvPayload& e);
    void OnIntroDrop(DvSender sender, const DvPayload& e);
    void OnGuideArrowAdd(DvSender sender, const DvPayload& e);
    void OnTransformFinished(DvSender sender, const DvPayload& e);
    void OnSpeedMag(DvSender sender, const DvPayload& e);
    void OnGotHit(DvSender sender, const DvPayload& e);
    void OnPlayerDead(DvSender sender, const DvPayload& e);
    void OnChangeLevel(DvSender sender, const DvPayload& e);

    struct StrikeState {
        bool armed = false;
        std::vector<std::string> hit;
    };
    std::array<TriggerRelay*, 3> attackVolumes_{};
    std::array<StrikeState, 3> strikes_{};
    bool deadShown_ = false;
};

}  // namespace vexor
