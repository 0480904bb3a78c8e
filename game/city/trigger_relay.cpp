#include "game/city/trigger_relay.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace vexor {

bool TriggerRelay::Accepts(engine::Collider& other) const {
    return isActiveAndEnabled() && &other.gameObject() != &gameObject() && other.gameObject().CompareTag(tag);
}

void TriggerRelay::OnTriggerEnter(engine::Collider& other) {
    if (Accepts(other) && onEnter) onEnter(other.gameObject());
}

void TriggerRelay::OnTriggerExit(engine::Collider& other) {
    if (Accepts(other) && onExit) onExit(other.gameObject());
}

}  // namespace vexor
