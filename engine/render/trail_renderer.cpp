#include "engine/render/trail_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

void TrailRenderer::LateUpdate() {
    const double now = runtime().time().time;
    while (!points_.empty() && now - points_.front().time > time)
        points_.pop_front();
    if (!emitting) return;
    const Vec3 here = transform().position();
    if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) {
        points_.push_back({here, now});
    } else {
        // Standing still keeps the head at the object, refreshed, without growing the trail.
        points_.back() = {here, now};
    }
}

}  // namespace engine
