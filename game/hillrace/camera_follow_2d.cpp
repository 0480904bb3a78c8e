/*
 * Moves the camera a share of the remaining distance each frame, after the regular updates.
 */
#include "game/hillrace/camera_follow_2d.h"

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace vexor {

void CameraFollow2D::LateUpdate() {
    if (!target) return;
    const engine::Vec3 at = target->position();
    const engine::Vec3 now = transform().position();
    const engine::Vec2 goal{at.x + offset.x, at.y + offset.y};
    const float dt = runtime().time().unscaledDeltaTime;
    // The exponential keeps the easing independent of frame rate: sharpness 6 at 1/60 second
    // covers about 9.5 percent. Unscaled time keeps it moving at time scale 0.
    const float t = sharpness > 0 ? 1 - std::exp(-sharpness * dt) : 1.0f;
    transform().SetPosition({now.x + (goal.x - now.x) * t, now.y + (goal.y - now.y) * t, now.z});
}

}  // namespace vexor
