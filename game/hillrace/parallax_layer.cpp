#include "game/hillrace/parallax_layer.h"

#include "engine/core/transform.h"

namespace vexor {

void ParallaxLayer::Start() {
    start_ = transform().position();
    if (cameraTransform) cameraStart_ = cameraTransform->position();
}

void ParallaxLayer::LateUpdate() {
    if (!cameraTransform || !(textureWidth > 0)) return;
    const engine::Vec3 camera = cameraTransform->position();
    engine::Vec3 p{start_.x + (camera.x - cameraStart_.x) * factor.x, start_.y + (camera.y - cameraStart_.y) * factor.y,
                   start_.z};
    // A frame jumps by whole widths only: a camera that moved several widths at once is caught up in one go.
    if (camera.x - p.x >= textureWidth) {
        const float widths = static_cast<float>(static_cast<int>((camera.x - p.x) / textureWidth));
        start_.x += widths * textureWidth;
        p.x += widths * textureWidth;
    } else if (p.x - camera.x >= textureWidth) {
        const float widths = static_cast<float>(static_cast<int>((p.x - camera.x) / textureWidth));
        start_.x -= widths * textureWidth;
        p.x -= widths * textureWidth;
    }
    transform().SetPosition(p);
}

}  // namespace vexor
