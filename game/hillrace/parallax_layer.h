#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace vexor {

/// A background layer of the side view: it follows `cameraTransform` by `factor` per axis (0 stays put in the
/// world, 1 moves with the camera) and, once the camera has left it a whole `textureWidth` behind or ahead, jumps
/// by one width, so a layer of three copies side by side always fills the view.
class ParallaxLayer : public engine::Component {
public:
    // Configured.
    engine::Transform* cameraTransform = nullptr;
    engine::Vec2 factor{0.5f, 0.2f};
    float textureWidth = 20;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    engine::Vec3 start_;
    engine::Vec3 cameraStart_;
};

}  // namespace vexor
