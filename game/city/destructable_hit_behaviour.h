#pragma once

#include <memory>
#include <vector>

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace vexor {

enum class DestructableType { SMALL = 0, MEDIUM = 1, LARGE = 2 };

/// A breakable prop. SMALL props break when the player, its attacks or an enemy walk into them; MEDIUM ones only
/// under the player's attacks (and are removed 4 s later); LARGE ones take `hitCount` attacks, sounding on each but
/// the last. Breaking frees the prop's rigid body, pushes it away from the hitter, plays the break sound, turns the
/// colliders off and fires the animator's "Destroy" trigger; the break animation's last event ("DestroyParent")
/// removes the prop's parent object.
class DestructableHitBehaviour : public engine::Component, public engine::ITriggerListener,
                                 public engine::INamedEventReceiver {
public:
    DestructableType type = DestructableType::SMALL;
    engine::Rigidbody* destructableRB = nullptr;
    engine::Animator* destructableAnimator = nullptr;
    std::vector<engine::Collider*> colliders;
    engine::ParticleSystem* hitParticle = nullptr;
    engine::AudioSource* audioSource = nullptr;
    /// 0 break, 1 hit.
    std::vector<std::shared_ptr<const engine::AudioClip>> effectClip;
    float impactForce = 1000;
    float impactHeight = 0.7f;
    int hitCount = 1;

    bool broken() const { return broken_; }
    void OnTriggerEnter(engine::Collider& other) override;
    bool OnNamedEvent(const engine::NamedEvent& event) override;

protected:
    void Start() override;

private:
    void Break(engine::Vec3 from);
    void PlayClip(std::size_t index);
    bool broken_ = false;
};

}  // namespace vexor
