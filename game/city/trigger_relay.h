#pragma once

#include <functional>
#include <string>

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

private:
    bool Accepts(engine::Collider& other) const;
};

}  // namespace vexor
