/*
 * Keeps an arrow turned towards its target and removes it once the target is gone or its id is
 * announced. Both notifications lead to the same handler, since each is read as carrying an id.
 */
#include "game/city/guide_arrow_behaviour.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void GuideArrowBehaviour::OnEnable() {
    AddObserver(this, DvHandler::Of<&GuideArrowBehaviour::OnRemove>(this),
                DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED);
    AddObserver(this, DvHandler::Of<&GuideArrowBehaviour::OnRemove>(this),
                DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE);
}

void GuideArrowBehaviour::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&GuideArrowBehaviour::OnRemove>(this),
                   DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED);
    RemoveObserver(this, DvHandler::Of<&GuideArrowBehaviour::OnRemove>(this),
                   DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE);
}

// Runs in the late step, so the arrow uses positions already moved in this frame's ordinary
// updates.
void GuideArrowBehaviour::LateUpdate() {
    auto object = target.lock();
    if (!object || object->IsDestroyed()) {
        runtime().Destroy(&gameObject());
        return;
    }
    const engine::Vec3 to = object->transform().position() - transform().position();
    // A target directly above or below has no horizontal direction, so the last rotation stays.
    if (to.x * to.x + to.z * to.z < 1e-6f) return;
    // The angle is measured from +z towards +x: a target along +z gives 0, one along +x gives 90.
    const float yaw = std::atan2(to.x, to.z) * 57.29578f;
    transform().SetRotation(engine::Quat::Euler(0, yaw, 0));
}

void GuideArrowBehaviour::OnRemove(DvSender, const DvPayload& e) {
    if (const auto* id = e.TryGet<std::int32_t>(); id && *id == arrowID) runtime().Destroy(&gameObject());
}

}  // namespace vexor
