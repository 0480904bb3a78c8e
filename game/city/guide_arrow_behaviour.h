#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// An arrow around the player: each frame it turns about the vertical axis to point at its target, and it
/// destroys itself when HACKNSLASH_BATTLE_ENEMY_DIED or HACKNSLASH_BATTLE_GUIDEARROW_REMOVE carries its id (or its
/// target is gone).
class GuideArrowBehaviour : public engine::Component {
public:
    int arrowID = 0;
    std::weak_ptr<engine::GameObject> target;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnRemove(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
