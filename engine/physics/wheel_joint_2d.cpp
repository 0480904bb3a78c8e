/*
 * Keeps a wheel joint's settings on the component and mirrors them into a Box2D joint held behind
 * `state_`. Enabling registers the component with the 2D world, and disabling or destroying it
 * unregisters it; in between, `state_` is set but its `wheel` may still be null. Setters check and
 * store the value, then either rebuild the joint through Disconnect and Connect (body, anchors,
 * axis) or push it into the live joint through Changed().
 */
#include "engine/physics/wheel_joint_2d.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_2d_internal.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

using namespace physics_detail;

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

WheelJoint2D::~WheelJoint2D() {
    // `std::exchange` clears `state_` before Unregister runs, so a destructor that follows
    // OnDisable finds null and does not unregister twice.
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void WheelJoint2D::OnEnable() {
    world_ = runtime().FindService<PhysicsWorld2D>();
    if (!world_) {
        runtime().log().Error("WheelJoint2D on '" + gameObject().Path() +
                              "': the runtime has no PhysicsWorld2D service; the joint takes no part");
        return;
    }
    state_ = world_->impl().Register(*this);
}

void WheelJoint2D::OnDisable() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void WheelJoint2D::OnDestroy() { OnDisable(); }

bool WheelJoint2D::Refuse(const char* message) const {
    runtime().log().Error("WheelJoint2D on '" + gameObject().Path() + "': " + message);
    return false;
}

Rigidbody2D* WheelJoint2D::connectedBody() const {
    auto object = connectedObject_.lock();
    if (!object || object->IsDestroyed()) return nullptr;
    // `connectedBody_` is only compared by address here, never dereferenced, so a pointer to a
    // removed component simply finds no match.
    for (auto* rb : object->GetComponents<Rigidbody2D>())
        if (rb == connectedBody_) return rb;
    return nullptr;
}

void WheelJoint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    connectedObject_ = body ? body->gameObject().Ref() : std::weak_ptr<GameObject>{};
    if (state_ && world_) {
        world_->impl().Disconnect(*state_);
        world_->impl().Connect(*state_);
    }
}

bool WheelJoint2D::SetAnchor(Vec2 local) {
    if (!Finite(local)) return Refuse("anchor must be finite");
    anchor_ = local;
    if (state_ && world_) {
        // Box2D takes a wheel joint's anchors at creation and has no setter for them, so a new
        // anchor needs a new joint.
        world_->impl().Disconnect(*state_);
        world_->impl().Connect(*state_);
    }
    return true;
}

bool WheelJoint2D::SetConnectedAnchor(Vec2 local) {
    if (!Finite(local)) return Refuse("connected anchor must be finite");
    connectedAnchor_ = local;
    if (state_ && world_) {
        world_->impl().Disconnect(*state_);
        world_->impl().Connect(*state_);
    }
    return true;
}

void WheelJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    Changed();
}

bool WheelJoint2D::SetMotor(JointMotor2D motor) {
    // NaN would slip past `< 0`, hence the finite checks; a negative speed is valid and reverses
    // the turn.
    if (!std::isfinite(motor.motorSpeed) || !std::isfinite(motor.maxMotorTorque) || motor.maxMotorTorque < 0)
        return Refuse("motor speed must be finite and the maximum torque finite and not negative");
    motor_ = motor;
    Changed();
    return true;
}

bool WheelJoint2D::SetSuspension(JointSuspension2D s) {
    if (!std::isfinite(s.frequency) || s.frequency < 0 || !std::isfinite(s.dampingRatio) || s.dampingRatio < 0 ||
        !std::isfinite(s.angle))
        return Refuse("suspension frequency and damping must be finite and not negative, the angle finite");
    // The axis is fixed when the joint is made, so only a changed angle forces a rebuild;
    // frequency and damping can change on the live joint.
    const bool axisChanged = s.angle != suspension_.angle;
    suspension_ = s;
    if (axisChanged && state_ && world_) {
        world_->impl().Disconnect(*state_);
        world_->impl().Connect(*state_);
        return true;
    }
    Changed();
    return true;
}

void WheelJoint2D::Changed() {
    if (!state_ || !state_->wheel) return;
    b2WheelJoint& w = *state_->wheel;
    w.EnableMotor(useMotor_);
    // Box2D counts counterclockwise radians as positive, this component clockwise degrees: 360
    // becomes about -6.28.
    w.SetMotorSpeed(-motor_.motorSpeed / kRadToDeg);
    w.SetMaxMotorTorque(motor_.maxMotorTorque);
    float stiffness = 0, damping = 0;
    // The stiffness depends on the masses of both bodies, so it is worked out from the joint's
    // current bodies; a frequency of 0 gives zero stiffness and damping.
    b2LinearStiffness(stiffness, damping, suspension_.frequency, suspension_.dampingRatio, w.GetBodyA(), w.GetBodyB());
    w.SetStiffness(stiffness);
    w.SetDamping(damping);
}

float WheelJoint2D::jointSpeed() const {
    return state_ && state_->wheel ? -state_->wheel->GetJointAngularSpeed() * kRadToDeg : 0.0f;
}

bool WheelJoint2D::IsConnected() const { return state_ && state_->wheel; }

}  // namespace engine
