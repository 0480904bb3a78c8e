/*
 * Tracking calls move the object and set a flag at once, while `LateUpdate` alone switches the
 * children.
 */
#include "engine/ar/image_target_behaviour.h"

#include "engine/core/game_object.h"

namespace engine::ar {

void ImageTargetBehaviour::OnTrackSuccess(int id, const std::string& name, const Mat4& pose) {
    Vec3 position, scale;
    Quat rotation;
    // A pose that cannot be decomposed leaves the object in place, yet the target counts as
    // tracked.
    if (pose.Decompose(position, rotation, scale))
        gameObject().transform().SetLocalPositionAndRotation(position, rotation);
    id_ = id;
    tracked_ = true;
}

void ImageTargetBehaviour::OnTrackFail() {
    tracked_ = false;
    id_ = -1;
}

void ImageTargetBehaviour::LateUpdate() {
    if (shown_ == tracked_) return;
    shown_ = tracked_;
    for (GameObject* child : gameObject().children())
        child->SetActive(shown_);
}

}  // namespace engine::ar
