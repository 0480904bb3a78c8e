/*
 * Turns JSON entries into configured physics components, one registered factory per component
 * name. Each factory first checks the entry against its list of member names, then reads the
 * values with their defaults, and only then adds the component and passes the values through its
 * setters. A refused value takes the component off again, so a failed entry leaves nothing behind
 * on the object. The three collider factories share AddCollider for the common members and for
 * this rollback.
 */
#include "engine/physics/physics_components.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/entry_reader.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using namespace entry_reader;

/// Adds the collider, runs `configure` on it, and takes it away again when a value is refused.
template <class T, class Configure>
bool AddCollider(GameObject& object, const Json& entry, std::string& error, Configure configure) {
    // Both values are read before AddComponent, so an entry with a malformed centre or flag fails
    // without touching the object.
    const auto center = Vector(entry, "center", Vec3{}, error);
    const auto trigger = Flag(entry, "isTrigger", false, error);
    if (!center || !trigger) return false;
    auto* collider = object.AddComponent<T>();
    if (!collider->SetCenter(*center) || !configure(*collider)) {
        // A setter reports refusal only by its result and cannot fill in error, so a general text
        // is supplied; text that is already there is kept.
        if (error.empty()) error = "a value is refused (see the log)";
        object.RemoveComponent(collider);
        return false;
    }
    collider->SetIsTrigger(*trigger);
    return true;
}

}  // namespace

void RegisterPhysicsComponents(ComponentFactories& factories) {
    factories.Register("BoxCollider", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"center", "size", "isTrigger"}, error)) return false;
        const auto size = Vector(entry, "size", Vec3::One(), error);
        // size is empty when reading failed, and the && then stops before a collider is added. The
        // lambda borrows size by reference, which holds because AddCollider runs it before
        // returning.
        return size && AddCollider<BoxCollider>(object, entry, error, [&](BoxCollider& c) { return c.SetSize(*size); });
    });
    factories.Register("SphereCollider", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"center", "radius", "isTrigger"}, error)) return false;
        const auto radius = Number(entry, "radius", 0.5f, error);
        return radius &&
               AddCollider<SphereCollider>(object, entry, error, [&](SphereCollider& c) { return c.SetRadius(*radius); });
    });
    factories.Register("CapsuleCollider", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"center", "radius", "height", "direction", "isTrigger"}, error)) return false;
        const auto radius = Number(entry, "radius", 0.5f, error);
        const auto height = Number(entry, "height", 2.0f, error);
        // Choice answers an index into the list, so 0, 1 and 2 mean x, y and z, the default 1 is
        // y, and a negative answer fails the entry below.
        const int direction = Choice(entry, "direction", {"x", "y", "z"}, 1, error);
        if (!radius || !height || direction < 0) return false;
        return AddCollider<CapsuleCollider>(object, entry, error, [&](CapsuleCollider& c) {
            return c.SetRadius(*radius) && c.SetHeight(*height) && c.SetDirection(direction);
        });
    });
    factories.Register("Rigidbody", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"mass", "drag", "angularDrag", "friction", "useGravity", "isKinematic"}, error))
            return false;
        const auto mass = Number(entry, "mass", 1.0f, error);
        const auto friction = Number(entry, "friction", 0.5f, error);
        const auto drag = Number(entry, "drag", 0.0f, error);
        const auto angularDrag = Number(entry, "angularDrag", 0.05f, error);
        const auto gravity = Flag(entry, "useGravity", true, error);
        const auto kinematic = Flag(entry, "isKinematic", false, error);
        // The optionals are dereferenced from here on, so a single failed read has to end the
        // entry before the body is added.
        if (!mass || !drag || !angularDrag || !friction || !gravity || !kinematic) return false;
        auto* body = object.AddComponent<Rigidbody>();
        // The chain stops at the first refused setter; whatever was already set goes away with the
        // component.
        if (!body->SetMass(*mass) || !body->SetDrag(*drag) || !body->SetAngularDrag(*angularDrag) ||
            !body->SetFriction(*friction)) {
            error = "a value is refused (see the log)";
            object.RemoveComponent(body);
            return false;
        }
        body->SetUseGravity(*gravity);
        body->SetIsKinematic(*kinematic);
        return true;
    });
    factories.Register("CharacterController", [](GameObject& object, const Json& entry, std::string& error) {
        if (!OnlyMembers(entry, {"radius", "height", "stepOffset", "slopeLimit"}, error)) return false;
        const auto radius = Number(entry, "radius", 0.5f, error);
        const auto height = Number(entry, "height", 2.0f, error);
        const auto step = Number(entry, "stepOffset", 0.3f, error);
        const auto slope = Number(entry, "slopeLimit", 45.0f, error);
        if (!radius || !height || !step || !slope) return false;
        auto* controller = object.AddComponent<CharacterController>();
        if (!controller->SetRadius(*radius) || !controller->SetHeight(*height) || !controller->SetStepOffset(*step) ||
            !controller->SetSlopeLimit(*slope)) {
            error = "a value is refused (see the log)";
            object.RemoveComponent(controller);
            return false;
        }
        return true;
    });
}

}  // namespace engine
