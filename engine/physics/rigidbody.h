#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
struct WorldImpl;
}

/// Axes a body may not move or turn along (combine with `|`).
enum RigidbodyConstraints : std::uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

/// A body moved by the physics world. The solid colliders on its object and on descendants without a nearer body
/// form its shape.
/// - Dynamic: gravity, forces and contacts move it; after each step the world writes its pose to the transform.
///   Setting the transform teleports it.
/// - Kinematic (`SetIsKinematic(true)`): code moves the transform; the world follows it at each step and derives
///   the velocity from the move, and dynamic bodies are pushed by it. Forces and set velocities are ignored.
/// Values are kept while the body is not in a world and applied when it joins one. Refused values (non-positive
/// or non-finite mass, non-finite vectors) are logged as errors and leave the old value.
class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    bool SetMass(float mass);
    /// Linear and angular drag: velocity shrinks by the factor 1 / (1 + drag x step) at each step.
    float drag() const { return drag_; }
    bool SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    bool SetAngularDrag(float drag);
    /// Surface friction of the body's shape (0 or more); a contact's friction is the product of both sides', and
    /// static colliders have 0.5.
    float friction() const { return friction_; }
    bool SetFriction(float friction);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    std::uint32_t constraints() const { return constraints_; }
    void SetConstraints(std::uint32_t constraints);
    /// In the object's local frame (unscaled).
    Vec3 centerOfMass() const { return centerOfMass_; }
    bool SetCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;

    Vec3 velocity() const;
    bool SetVelocity(Vec3 velocity);
    /// Radians per second, world axes.
    Vec3 angularVelocity() const;
    bool SetAngularVelocity(Vec3 velocity);

    bool AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    bool AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// A force at a world point (also turns the body).
    bool AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    bool IsRegistered() const { return state_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    bool Refuse(const char* message) const;
    void Apply();

    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyState* state_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float friction_ = 0.5f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    std::uint32_t constraints_ = FreezeNone;
    Vec3 centerOfMass_;
    Vec3 velocity_;         ///< Used while not in a world.
    Vec3 angularVelocity_;  ///< Used while not in a world.
};

}  // namespace engine
