#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class PhysicsWorld2D;
class Rigidbody2D;
namespace physics_detail {
struct Joint2DState;
struct World2DImpl;
}  // namespace physics_detail

/// Motor of a wheel joint: `motorSpeed` in degrees per second, positive turning the wheel clockwise relative to
/// the body (rolling it towards +x on the ground), at most `maxMotorTorque`.
struct JointMotor2D {
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
};

/// Spring of a wheel joint along its axis: `angle` in degrees in the world when the joint is made (90 = vertical).
struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2.0f;
    float angle = 90.0f;
};

/// A wheel on this object's `Rigidbody2D`: the connected body turns freely about `connectedAnchor` and rides a
/// spring along the suspension axis through `anchor`. The joint exists while both bodies are in the world (it is
/// made again when a body comes back).
class WheelJoint2D : public Component {
public:
    ~WheelJoint2D() override;

    /// Null once the connected body is gone.
    Rigidbody2D* connectedBody() const;
    void SetConnectedBody(Rigidbody2D* body);
    /// Local to this object, and local to the connected body's object.
    Vec2 anchor() const { return anchor_; }
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    bool SetAnchor(Vec2 local);
    bool SetConnectedAnchor(Vec2 local);

    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    JointMotor2D motor() const { return motor_; }
    bool SetMotor(JointMotor2D motor);
    JointSuspension2D suspension() const { return suspension_; }
    bool SetSuspension(JointSuspension2D suspension);

    /// The wheel's spin relative to the body, degrees per second with the motor's sign; 0 without a joint.
    float jointSpeed() const;
    bool IsConnected() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld2D;
    friend struct physics_detail::World2DImpl;
    bool Refuse(const char* message) const;
    void Changed();

    PhysicsWorld2D* world_ = nullptr;
    physics_detail::Joint2DState* state_ = nullptr;
    Rigidbody2D* connectedBody_ = nullptr;
    std::weak_ptr<GameObject> connectedObject_;
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool useMotor_ = false;
    JointMotor2D motor_;
    JointSuspension2D suspension_;
};

}  // namespace engine
