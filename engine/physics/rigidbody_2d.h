#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"

namespace engine {

class PhysicsWorld2D;
namespace physics_detail {
struct Body2DState;
struct World2DImpl;
}  // namespace physics_detail

/// A 2D body: dynamic, or kinematic (moved by code through its transform or its velocity, unmoved by forces and
/// contacts). Its shape is made of the `Collider2D`s on its object and on descendants without a nearer body. The
/// mass is set here (the colliders only shape it); the centre of mass follows the colliders unless set. Values
/// are kept while the body is not in a world; refused values are logged as errors and leave the old value.
class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    float mass() const { return mass_; }
    bool SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    bool SetGravityScale(float scale);
    float drag() const { return drag_; }
    bool SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    bool SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    /// Local to the object; the colliders' own centre until set.
    Vec2 centerOfMass() const;
    bool SetCenterOfMass(Vec2 local);
    Vec2 worldCenterOfMass() const;

    Vec2 position() const;
    /// Degrees about z.
    float rotation() const;
    Vec2 velocity() const;
    bool SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    bool SetAngularVelocity(float degreesPerSecond);

    bool AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    bool AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    /// Counter-clockwise positive.
    bool AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsRegistered() const { return state_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld2D;
    friend struct physics_detail::World2DImpl;
    bool Refuse(const char* message) const;
    void Apply();

    PhysicsWorld2D* world_ = nullptr;
    physics_detail::Body2DState* state_ = nullptr;
    bool isKinematic_ = false;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool centerOfMassSet_ = false;
    Vec2 centerOfMass_;
    Vec2 velocity_;
    float angularVelocity_ = 0;
};

}  // namespace engine
