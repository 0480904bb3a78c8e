/*
 * Keeps a 3D body's settings in the component and mirrors them into a Bullet body while it is
 * registered with the physics world. `state_` is the switch: with it set, velocities and forces go
 * straight to Bullet; without it, they use stored fields or are dropped. Setters check their
 * input, store it and then push it through `Apply`, so a value set before `OnEnable` waits in its
 * field. `OnDisable` and the destructor both end the registration.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

// `std::exchange` clears `state_` before `Unregister` runs. After a normal `OnDisable` it is
// already null, so the body is not unregistered twice.
Rigidbody::~Rigidbody() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void Rigidbody::OnEnable() {
    world_ = runtime().FindService<PhysicsWorld>();
    if (!world_) {
        runtime().log().Error("Rigidbody on '" + gameObject().Path() +
                              "': the runtime has no PhysicsWorld service; the body takes no part");
        return;
    }
    world_->impl().Register(*this);
}

void Rigidbody::OnDisable() {
    if (state_ && world_) world_->impl().Unregister(state_);
    state_ = nullptr;
}

void Rigidbody::OnDestroy() { OnDisable(); }

// Returns false so that a setter can log and leave in one statement, before it has touched its
// field.
bool Rigidbody::Refuse(const char* message) const {
    runtime().log().Error("Rigidbody on '" + gameObject().Path() + "': " + message);
    return false;
}

void Rigidbody::Apply() {
    if (state_ && world_) world_->impl().ApplyBodySettings(*state_);
}

bool Rigidbody::SetMass(float mass) {
    // Zero has to stay out: Bullet treats a body of mass 0 as immovable, and `AddForce` divides by
    // `mass_`.
    if (!std::isfinite(mass) || !(mass > 0)) return Refuse("mass must be positive and finite");
    mass_ = mass;
    Apply();
    return true;
}

bool Rigidbody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) return Refuse("drag must be finite and not negative");
    drag_ = drag;
    Apply();
    return true;
}

bool Rigidbody::SetFriction(float friction) {
    if (!std::isfinite(friction) || friction < 0) return Refuse("friction must be finite and not negative");
    friction_ = friction;
    Apply();
    return true;
}

bool Rigidbody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) return Refuse("angular drag must be finite and not negative");
    angularDrag_ = drag;
    Apply();
    return true;
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    Apply();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // An unchanged value returns early, which spares the rebuild and the reattachment of
    // everything below the object.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (state_ && world_) {
        // Colliders below become dynamic or kinematic with the body, and mesh parts may no longer ride it.
        auto& w = world_->impl();
        w.RebuildBody(state_);
        w.ReattachBelow(gameObject(), nullptr);
    }
}

void Rigidbody::SetConstraints(std::uint32_t constraints) {
    constraints_ = constraints;
    Apply();
}

// Bullet puts a body's origin at its centre of mass, so a new centre needs a new body transform
// even though the object itself has not moved. The field is stored first, then the body is moved
// and rebuilt.
bool Rigidbody::SetCenterOfMass(Vec3 local) {
    if (!IsFinite(local)) return Refuse("centre of mass must be finite");
    if (local == centerOfMass_) return true;  // Callers may set it every step; only a change rebuilds the body.
    centerOfMass_ = local;
    if (state_ && world_) {
        auto& w = world_->impl();
        const WorldPose pose = ComputeWorldPose(gameObject());
        // Both velocities are read before the rebuild and put back after it, so that changing the
        // centre does not disturb the motion.
        const btVector3 v = state_->body->getLinearVelocity(), av = state_->body->getAngularVelocity();
        state_->body->setCenterOfMassTransform(w.BodyFrame(*state_, pose));
        w.RebuildBody(state_);
        state_->body->setLinearVelocity(v);
        state_->body->setAngularVelocity(av);
    }
    return true;
}

// The unregistered path ignores scale: an unrotated object at (1, 2, 0) with centre (0, -0.5, 0)
// gives (1, 1.5, 0) at any scale.
Vec3 Rigidbody::worldCenterOfMass() const {
    if (state_) return FromBt(state_->body->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass_;
}

Vec3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : velocity_; }

bool Rigidbody::SetVelocity(Vec3 v) {
    if (!IsFinite(v)) return Refuse("velocity must be finite");
    // Bullet's setter does not apply the linear factor, so it is multiplied in here: a factor of
    // (1, 0, 1) turns (3, 4, 5) into (3, 0, 5). A registered kinematic body ignores the value,
    // which is not stored either, yet the call returns true.
    if (state_ && !isKinematic_) state_->body->setLinearVelocity(ToBt(v) * state_->body->getLinearFactor());
    else if (!state_) velocity_ = v;
    return true;
}

Vec3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

bool Rigidbody::SetAngularVelocity(Vec3 v) {
    if (!IsFinite(v)) return Refuse("angular velocity must be finite");
    if (state_ && !isKinematic_) state_->body->setAngularVelocity(ToBt(v) * state_->body->getAngularFactor());
    else if (!state_) angularVelocity_ = v;
    return true;
}

bool Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!IsFinite(force)) return Refuse("force must be finite");
    if (isKinematic_) return true;
    // With no step to act over, `Force` and `Acceleration` are dropped here, while the instant
    // modes change the stored velocity: an impulse of 10 on mass 2 adds 5.
    if (!state_) {
        if (mode == ForceMode::Impulse) velocity_ = velocity_ + force / mass_;
        if (mode == ForceMode::VelocityChange) velocity_ = velocity_ + force;
        return true;
    }
    btRigidBody& b = *state_->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        // Bullet divides an applied force by the mass when it integrates, so multiplying by
        // `mass_` first leaves the plain acceleration.
        case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
    }
    return true;
}

bool Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!IsFinite(torque)) return Refuse("torque must be finite");
    if (isKinematic_ || !state_) return true;
    btRigidBody& b = *state_->body;
    const btVector3 t = ToBt(torque);
    // Gives the torque that produces a wanted angular acceleration. The vector is turned into body
    // axes (the transpose undoes the rotation), scaled by the inertia of each axis and turned
    // back. Unrotated, with inertia (1, 2, 3), an input of (0, 4, 0) gives (0, 8, 0).
    auto worldInertia = [&b](const btVector3& a) {
        const btMatrix3x3& r = b.getWorldTransform().getBasis();
        const btVector3 local = r.transpose() * a;
        const btVector3 i = b.getLocalInertia();
        return r * btVector3(local.x() * i.x(), local.y() * i.y(), local.z() * i.z());
    };
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Acceleration: b.applyTorque(worldInertia(t)); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    }
    return true;
}

bool Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!IsFinite(force) || !IsFinite(worldPoint)) return Refuse("force and point must be finite");
    if (isKinematic_ || !state_) return true;
    btRigidBody& b = *state_->body;
    // Bullet expects the offset from the centre of mass, not a world point. With the centre at (0,
    // 1, 0) and the point at (1, 1, 0), an upward force of 10 also gives a torque of 10 about z.
    const btVector3 rel = ToBt(worldPoint) - b.getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyForce(f, rel); break;
        case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b.applyImpulse(f, rel); break;
        // Scaled by mass into an impulse, so the linear change does not depend on mass: 3 on mass
        // 2 is an impulse of 6 and a gain of 3. The turn still depends on the inertia.
        case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
    }
    return true;
}

}  // namespace engine
