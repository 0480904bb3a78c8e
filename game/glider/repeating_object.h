#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// A stretch of scenery used over and over: once it has scrolled past `repositionPos` to the left it jumps right by
/// two of its lengths (behind its twin) and its items come back.
class RepeatingObject : public engine::Component {
public:
    // Configured.
    float repositionPos = 20;
    float objectLenght = 20;
    std::vector<engine::GameObject*> pickupItems;

    /// Activates every item again (those picked up were deactivated).
    void ReenableItems();

protected:
    void Update() override;
};

}  // namespace vexor
