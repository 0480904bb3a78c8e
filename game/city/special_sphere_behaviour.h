#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class SphereCollider;
}

namespace vexor {

/// The robot's special attack: on ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE its trigger sphere is shown and grows
/// from `size` to `maxSize` over `growthSpeed` seconds; each object tagged "Enemy" it touches meanwhile gets
/// HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC with its name (once per growth); then it shrinks back and hides.
class SpecialSphereBehaviour : public engine::Component {
public:
    float size = 0.5f;
    float maxSize = 8;
    float growthSpeed = 0.6f;
    bool growing() const { return growing_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSphere(DvSender sender, const DvPayload& e);
    engine::Routine Grow();

    engine::SphereCollider* sphere_ = nullptr;
    bool growing_ = false;
};

}  // namespace vexor
