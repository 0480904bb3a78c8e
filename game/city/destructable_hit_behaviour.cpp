/*
 * Turns trigger contacts and a named animation event into the breaking and removal of a prop.
 * OnTriggerEnter filters the contact by tag and by the prop's type, then hands Break the position
 * the push should come from. Break latches broken_, after which further contacts are ignored, and
 * OnNamedEvent finishes the job by destroying objects.
 */
#include "game/city/destructable_hit_behaviour.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"

namespace vexor {

void DestructableHitBehaviour::Start() {
    // An animator on the prop itself would play before the prop breaks; the configured one (on its model) stays.
    if (auto* own = gameObject().GetComponent<engine::Animator>(); own && own != destructableAnimator)
        gameObject().RemoveComponent(own);
}

void DestructableHitBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (broken_) return;
    const bool attack = other.CompareTag("PlayerAttack");
    switch (type) {
        case DestructableType::SMALL:
            if (!attack && !other.CompareTag("Player") && !other.CompareTag("Enemy")) return;
            if (hitParticle) hitParticle->Play();
            Break(other.transform().position());
            break;
        case DestructableType::MEDIUM: {
            if (!attack) return;
            if (hitParticle) hitParticle->Play();
            // The attack volume sits two levels below the attacker's body.
            engine::GameObject* body = &other.gameObject();
            // Climbs at most two parents and stops early at a root, so body is never null. The
            // push then comes from the attacker, not from the volume.
            for (int i = 0; i < 2 && body->parent(); ++i) body = body->parent();
            Break(body->transform().position());
            runtime().Destroy(&gameObject(), 4.0);
            break;
        }
        case DestructableType::LARGE:
            if (!attack) return;
            if (hitParticle) hitParticle->Play();
            // With hitCount 3 the first two attacks leave 2 and 1 and play clip 1; the third
            // leaves 0 and breaks the prop.
            hitCount -= 1;
            if (hitCount > 0)
                PlayClip(1);
            else
                Break(other.transform().position());
            break;
    }
}

void DestructableHitBehaviour::Break(engine::Vec3 from) {
    broken_ = true;
    if (destructableRB) {
        engine::Vec3 away = transform().position() - from;
        away.y = 0;
        const float length = away.Length();
        // The flat direction is made unit length before the lift is added, so the launch angle
        // doesn't depend on distance. An offset of (3, 0, 4) becomes (0.6, 0.7, 0.8) with
        // impactHeight 0.7, and is normalized again so that the force's size is impactForce.
        away = length > 1e-4f ? away / length : engine::Vec3{0, 0, 0};
        away.y = impactHeight;
        const float norm = away.Length();
        destructableRB->SetIsKinematic(false);
        destructableRB->AddForce(away / norm * impactForce, engine::ForceMode::Force);
    }
    PlayClip(0);
    for (engine::Collider* c : colliders)
        if (c) c->SetEnabled(false);
    if (destructableAnimator) destructableAnimator->SetTrigger("Destroy");
}

void DestructableHitBehaviour::PlayClip(std::size_t index) {
    if (audioSource && index < effectClip.size() && effectClip[index]) audioSource->PlayOneShot(effectClip[index]);
}

bool DestructableHitBehaviour::OnNamedEvent(const engine::NamedEvent& event) {
    if (event.function != "DestroyParent") return false;
    engine::GameObject* parent = gameObject().parent();
    runtime().Destroy(parent ? parent : &gameObject());
    return true;
}

}  // namespace vexor
