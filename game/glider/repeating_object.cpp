/*
 * Wraps a stretch to the right once it is far enough left, checked in Update.
 */
#include "game/glider/repeating_object.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace vexor {

void RepeatingObject::Update() {
    const engine::Vec3 p = transform().position();
    if (p.x >= -repositionPos) return;
    // Adds to the current x rather than setting a fixed one, so the overshoot is kept: by default
    // -20.5 becomes 19.5.
    transform().SetPosition({p.x + 2 * objectLenght, p.y, p.z});
    ReenableItems();
}

void RepeatingObject::ReenableItems() {
    for (engine::GameObject* item : pickupItems)
        if (item) item->SetActive(true);
}

}  // namespace vexor
