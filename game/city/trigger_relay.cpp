/*
 * Turns contacts of single colliders into enter and exit calls for whole objects. Each accepted
 * object has one entry in inside_ that counts its touching colliders, and Inside reads the same
 * list on demand. Disabling empties it without calling onExit.
 */
#include "game/city/trigger_relay.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace vexor {

bool TriggerRelay::Accepts(engine::Collider& other) const {
    return isActiveAndEnabled() && &other.gameObject() != &gameObject() && other.gameObject().CompareTag(tag);
}

void TriggerRelay::OnTriggerEnter(engine::Collider& other) {
    if (!Accepts(other)) return;
    engine::GameObject& object = other.gameObject();
    for (auto& contact : inside_)
        if (contact.object.lock().get() == &object) {
            // An object with two colliders counts up to 2 here; its first exit drops that to 1 and
            // stays silent, the second reports it.
            ++contact.colliders;
            return;
        }
    inside_.push_back({object.shared_from_this(), 1});
    if (onEnter) onEnter(object);
}

void TriggerRelay::OnTriggerExit(engine::Collider& other) {
    if (!Accepts(other)) return;
    engine::GameObject& object = other.gameObject();
    for (auto it = inside_.begin(); it != inside_.end(); ++it)
        if (it->object.lock().get() == &object) {
            if (--it->colliders > 0) return;
            inside_.erase(it);
            break;
        }
    if (onExit) onExit(object);
}

std::vector<engine::GameObject*> TriggerRelay::Inside() const {
    std::vector<engine::GameObject*> out;
    // Entries hold weak references, so objects that have gone, are destroyed or are inactive are
    // skipped here.
    for (const auto& contact : inside_)
        if (auto object = contact.object.lock(); object && !object->IsDestroyed() && object->activeInHierarchy())
            out.push_back(object.get());
    return out;
}

void TriggerRelay::OnDisable() {
    inside_.clear();
}

}  // namespace vexor
