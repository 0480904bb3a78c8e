/*
 * Does for 2D bodies what a component has to do around a Box2D body: holds settings, joins and
 * leaves the 2D world, and passes motion through. While `state_` is set, getters read the live
 * Box2D body; otherwise they fall back to stored fields or the transform. Setters validate, store
 * and call `Apply`, which does nothing until the body is registered. Angles are degrees on this
 * side and radians in Box2D, so each crossing converts.
 */
#include "engine/physics/rigidbody_2d.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_2d_internal.h"
#include "engine/physics/physics_world_2d.h"

namespace engine {

using namespace physics_detail;

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // `state_` is nulled before `Unregister` is entered, and a body already released by
    // `OnDisable` is skipped.
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void Rigidbody2D::OnEnable() {
    world_ = runtime().FindService<PhysicsWorld2D>();
    if (!world_) {
        runtime().log().Error("Rigidbody2D on '" + gameObject().Path() +
                              "': the runtime has no PhysicsWorld2D service; the body takes no part");
        return;
    }
    world_->impl().Register(*this);
}

// Can run more than once, since `OnDestroy` calls it too; the null `state_` makes the second call
// do nothing.
void Rigidbody2D::OnDisable() {
    if (state_ && world_) world_->impl().Unregister(state_);
    state_ = nullptr;
}

void Rigidbody2D::OnDestroy() { OnDisable(); }

bool Rigidbody2D::Refuse(const char* message) const {
    runtime().log().Error("Rigidbody2D on '" + gameObject().Path() + "': " + message);
    return false;
}

void Rigidbody2D::Apply() {
    if (state_ && world_) world_->impl().ApplyBodySettings(*state_);
}

// Switching type goes through `Apply` like any other setting, with no explicit rebuild or
// reattachment of colliders here.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    Apply();
}

bool Rigidbody2D::SetMass(float mass) {
    if (!std::isfinite(mass) || !(mass > 0)) return Refuse("mass must be positive and finite");
    mass_ = mass;
    Apply();
    return true;
}

bool Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return Refuse("gravity scale must be finite");
    gravityScale_ = scale;
    Apply();
    return true;
}

bool Rigidbody2D::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) return Refuse("drag must be finite and not negative");
    drag_ = drag;
    Apply();
    return true;
}

bool Rigidbody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) return Refuse("angular drag must be finite and not negative");
    angularDrag_ = drag;
    Apply();
    return true;
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    Apply();
}

// A registered body reports the centre Box2D is using, which may come from the colliders; an
// unregistered one can only return the stored value.
Vec2 Rigidbody2D::centerOfMass() const {
    if (state_) {
        const b2Vec2 c = state_->body->GetLocalCenter();
        return {c.x, c.y};
    }
    return centerOfMass_;
}

bool Rigidbody2D::SetCenterOfMass(Vec2 local) {
    if (!Finite(local)) return Refuse("centre of mass must be finite");
    centerOfMass_ = local;
    // Marks the centre as chosen by the caller, which a stored (0, 0) could not show by itself.
    // None of the methods here clears it again.
    centerOfMassSet_ = true;
    Apply();
    return true;
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (state_) {
        const b2Vec2 c = state_->body->GetWorldCenter();
        return {c.x, c.y};
    }
    return position() + centerOfMass_;
}

// This is the body's origin, not its centre of mass; `worldCenterOfMass` gives the latter.
Vec2 Rigidbody2D::position() const {
    if (state_) {
        const b2Vec2 p = state_->body->GetPosition();
        return {p.x, p.y};
    }
    const Vec3 p = transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    // Box2D's angle is not wrapped, so a body that has turned twice reports 720 rather than 0.
    if (state_) return state_->body->GetAngle() * kRadToDeg;
    return ComputePose2D(gameObject()).angle * kRadToDeg;
}

Vec2 Rigidbody2D::velocity() const {
    if (state_) {
        const b2Vec2 v = state_->body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return velocity_;
}

// Kinematic bodies are not turned away here, unlike in the force methods, because Box2D moves them
// by their velocity.
bool Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(v)) return Refuse("velocity must be finite");
    if (state_) state_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
    else velocity_ = v;
    return true;
}

float Rigidbody2D::angularVelocity() const {
    return state_ ? state_->body->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

bool Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return Refuse("angular velocity must be finite");
    // Dividing by degrees per radian gives radians: 180 becomes about 3.14. The stored field stays
    // in degrees, matching what `angularVelocity` returns.
    if (state_) state_->body->SetAngularVelocity(degreesPerSecond / kRadToDeg);
    else angularVelocity_ = degreesPerSecond;
    return true;
}

bool Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) return Refuse("force must be finite");
    // Forces are not kept for later: without a registered body the call is accepted and has no
    // effect.
    if (!state_ || isKinematic_) return true;
    // A force acts over the coming step, an impulse changes the velocity at once: 10 on mass 2
    // adds 5. The `true` wakes a sleeping body, which would otherwise ignore the push.
    if (mode == ForceMode2D::Force) state_->body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else state_->body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    return true;
}

bool Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 point, ForceMode2D mode) {
    if (!Finite(force) || !Finite(point)) return Refuse("force and point must be finite");
    if (!state_ || isKinematic_) return true;
    // Box2D takes the point in world coordinates and works out the lever arm from the centre of
    // mass itself, so no offset is subtracted here.
    if (mode == ForceMode2D::Force) state_->body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
    else state_->body->ApplyLinearImpulse(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
    return true;
}

bool Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!std::isfinite(torque)) return Refuse("torque must be finite");
    if (!state_ || isKinematic_) return true;
    // Turning depends on the rotational inertia rather than the mass alone: an angular impulse of
    // 6 on an inertia of 3 adds 2 radians per second.
    if (mode == ForceMode2D::Force) state_->body->ApplyTorque(torque, true);
    else state_->body->ApplyAngularImpulse(torque, true);
    return true;
}

}  // namespace engine
