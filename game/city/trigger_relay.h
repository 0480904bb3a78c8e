#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// Hands the trigger contacts of its own object's volume to whoever owns the volume (a sensor, an attack volume),
/// for colliders whose object carries `tag`. It sits on the volume's own object, so a fighter's body never hears
/// the contacts of its sensors, and only reports contacts of its own object's colliders.
class TriggerRelay : public engine::Component, public engine::ITriggerListener {
public:
    std::string tag;
    std::function<void(engine::GameObject&)> onEnter;
    std::function<void(engine::GameObject&)> onExit;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    /// The tagged objects inside the volume now, in the order they came (an object once however many of its
    /// colliders touch). Lets an owner act on what is already inside instead of switching the volume on and off,
    /// which would make the physics re-register it.
    std::vector<engine::GameObject*> Inside() const;

protected:
    void OnDisable() override;

private:
    bool Accepts(engine::Collider& other) const;
    struct Contact {
        std::weak_ptr<engine::GameObject> object;
        int colliders = 0;
    };
    std::vector<Contact> inside_;
};

}  // namespace vexor
