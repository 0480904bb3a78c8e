/*
 * Connects colliders to the 3D physics world: enabling registers them, disabling gives the
 * registration back, and accepted changes of shape ask for a rebuild. Everything hinges on state_,
 * which is null outside a world; setters then just store their value, and Describe reports it when
 * asked. Bounds and the attached body are also read through that state, so they follow the world's
 * view and not the component hierarchy. Hits and collisions reach their object and body through
 * the collider they name.
 */
#include "engine/physics/collider.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
std::string Text(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
// The finiteness test is needed because infinity also passes the comparison with 0.
bool PositiveFinite(float f) { return std::isfinite(f) && f > 0; }
}  // namespace

// Covers a collider destroyed while still registered. The exchange empties state_ before
// Unregister runs, so the same state is never handed back twice.
Collider::~Collider() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

// The service is looked up on enabling only, so a collider enabled before the world exists stays
// inert until it is enabled again.
void Collider::OnEnable() {
    world_ = runtime().FindService<PhysicsWorld>();
    if (!world_) {
        runtime().log().Error(std::string(TypeName()) + " on '" + gameObject().Path() +
                              "': the runtime has no PhysicsWorld service; the collider takes no part");
        return;
    }
    state_ = world_->impl().Register(*this);
}

void Collider::OnDisable() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

// The call is virtual, so an override such as CharacterController's runs too. After an earlier
// disable it finds state_ null and unregisters nothing.
void Collider::OnDestroy() { OnDisable(); }

void Collider::ShapeChanged() {
    if (state_ && world_) world_->impl().Rebuild(state_);
}

bool Collider::Refuse(std::string_view message) const {
    runtime().log().Error(std::string(TypeName()) + " on '" + gameObject().Path() + "': " + std::string(message));
    return false;
}

bool Collider::SetCenter(Vec3 center) {
    if (!IsFinite(center)) return Refuse("centre must be finite, got " + Text(center));
    center_ = center;
    ShapeChanged();
    return true;
}

// Setting the current value again returns early and spares a rebuild.
void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

bool Collider::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

Bounds Collider::bounds() const {
    if (state_ && state_->placed && state_->shape) {
        btTransform t;
        if (state_->object) {
            // A collider with its own collision object, not part of a body's compound, has its
            // world transform right there.
            t = state_->object->getWorldTransform();
        } else if (state_->body && state_->childIndex >= 0) {
            // Inside a compound the shape's transform is relative to the body, so the two are
            // multiplied, body first.
            t = state_->body->body->getWorldTransform() * state_->body->compound->getChildTransform(state_->childIndex);
        } else {
            return {transform().position(), {}};
        }
        btVector3 lo, hi;
        state_->shape->getAabb(t, lo, hi);
        // Bullet answers two corners, while Bounds takes centre and half size: corners (0, 0, 0)
        // and (2, 4, 2) become centre (1, 2, 1) and extents (1, 2, 1).
        return {FromBt((lo + hi) * 0.5f), FromBt((hi - lo) * 0.5f)};
    }
    return {transform().position(), {}};
}

// Answers null while unregistered, even if a parent carries a Rigidbody.
Rigidbody* Collider::attachedRigidbody() const {
    return state_ && state_->attachedBody ? state_->attachedBody->rigidbody : nullptr;
}

// ---------------------------------------------------------------- primitives

bool BoxCollider::SetSize(Vec3 size) {
    // One zero axis refuses the whole size, so a flat box needs some thickness.
    if (!IsFinite(size) || !(size.x > 0 && size.y > 0 && size.z > 0))
        return Refuse("size must be positive and finite, got " + Text(size));
    size_ = size;
    ShapeChanged();
    return true;
}

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center();
    d.size = size_;
    return d;
}

bool SphereCollider::SetRadius(float radius) {
    if (!PositiveFinite(radius)) return Refuse("radius must be positive and finite, got " + std::to_string(radius));
    radius_ = radius;
    ShapeChanged();
    return true;
}

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center();
    d.radius = radius_;
    return d;
}

bool CapsuleCollider::SetRadius(float radius) {
    if (!PositiveFinite(radius)) return Refuse("radius must be positive and finite, got " + std::to_string(radius));
    radius_ = radius;
    ShapeChanged();
    return true;
}

// The height is stored as given, even below twice the radius, unlike
// CharacterController::SetHeight. Radius and height can therefore be set in either order with the
// same result.
bool CapsuleCollider::SetHeight(float height) {
    if (!PositiveFinite(height)) return Refuse("height must be positive and finite, got " + std::to_string(height));
    height_ = height;
    ShapeChanged();
    return true;
}

bool CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) return Refuse("direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis));
    direction_ = axis;
    ShapeChanged();
    return true;
}

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center();
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}

// ---------------------------------------------------------------- RaycastHit, Collision

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// Needs a collider, as do tag() and layer(); only the rigidbody() accessors accept a null one and
// answer null.
GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }
const std::string& RaycastHit::tag() const { return collider->gameObject().tag(); }
GameObject& Collision::gameObject() const { return collider->gameObject(); }
Rigidbody* Collision::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
int Collision::layer() const { return collider->gameObject().layer(); }

}  // namespace engine
