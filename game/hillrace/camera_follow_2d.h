#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace vexor {

/// Keeps its object (a side-view camera) on `target` plus `offset` in x and y, easing towards it at `sharpness`
/// per second (0: at once); its own z stays. Without a target it stays where it is.
class CameraFollow2D : public engine::Component {
public:
    // Configured.
    engine::Transform* target = nullptr;
    engine::Vec2 offset{3, 1};
    float sharpness = 6;

protected:
    void LateUpdate() override;
};

}  // namespace vexor
