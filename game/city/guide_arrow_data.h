#pragma once

#include <memory>

#include "engine/assets/asset.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// A guide arrow to draw around the player, pointing at `targetTransform`: the payload of
/// HACKNSLASH_BATTLE_GUIDEARROW_ADD.
struct GuideArrowData {
    engine::ObjectTemplate arrowObject;
    std::weak_ptr<engine::GameObject> targetTransform;
    int arrowID = 0;  ///< 0: take the id from the target's name.
};

}  // namespace vexor
