/*
 * Connects 2D colliders to the Box2D world through state_, which holds their fixtures while they
 * are registered and is null otherwise. A change of geometry or trigger mode takes the collider
 * out of its place and puts it back, whereas friction and bounciness are written straight into the
 * live fixtures. Outlines are checked in full before they replace the stored points, so a refused
 * one leaves the collider as it was. Describe then reports the stored values, lending out point
 * lists instead of copying them.
 */
#include "engine/physics/collider_2d.h"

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
bool PositiveFinite(float f) { return std::isfinite(f) && f > 0; }
// Positive when b lies counter-clockwise from a: (1, 0) and (0, 1) give 1. Zero means they are
// parallel.
float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

/// Whether segments ab and cd cross at a point inside both.
bool Crosses(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Each pair tells on which sides of one segment's line the other's ends lie; both pairs must
    // differ in sign. For (0,0)-(2,2) against (0,2)-(2,0) they are 4, -4 and -4, 4, a crossing.
    // Touching ends and collinear segments give a zero and do not count.
    const float d1 = Cross2(b - a, c - a), d2 = Cross2(b - a, d - a);
    const float d3 = Cross2(d - c, a - c), d4 = Cross2(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}
}  // namespace

// Exchanging state_ for null first means a collider already disabled is not unregistered again.
Collider2D::~Collider2D() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void Collider2D::OnEnable() {
    world_ = runtime().FindService<PhysicsWorld2D>();
    if (!world_) {
        runtime().log().Error(std::string(TypeName()) + " on '" + gameObject().Path() +
                              "': the runtime has no PhysicsWorld2D service; the collider takes no part");
        return;
    }
    state_ = world_->impl().Register(*this);
}

void Collider2D::OnDisable() {
    if (state_ && world_) world_->impl().Unregister(std::exchange(state_, nullptr));
}

void Collider2D::OnDestroy() { OnDisable(); }

// The registration itself is kept; just the placement is renewed. Unplace must come first, while
// the state still describes the old fixtures.
void Collider2D::ShapeChanged() {
    if (!state_ || !world_) return;
    auto& w = world_->impl();
    w.Unplace(*state_);
    w.Place(*state_);
}

bool Collider2D::Refuse(std::string_view message) const {
    runtime().log().Error(std::string(TypeName()) + " on '" + gameObject().Path() + "': " + std::string(message));
    return false;
}

bool Collider2D::SetOffset(Vec2 offset) {
    if (!Finite(offset)) return Refuse("offset must be finite");
    offset_ = offset;
    ShapeChanged();
    return true;
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

// No rebuild is needed, but Box2D mixes friction into a contact when the contact begins, so
// touching pairs keep the old value until they meet anew.
bool Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction) || friction < 0) return Refuse("friction must be finite and not negative");
    friction_ = friction;
    if (state_)
        for (b2Fixture* f : state_->fixtures) f->SetFriction(friction);
    return true;
}

bool Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness) || bounciness < 0 || bounciness > 1) return Refuse("bounciness must lie in 0..1");
    bounciness_ = bounciness;
    if (state_)
        for (b2Fixture* f : state_->fixtures) f->SetRestitution(bounciness);
    return true;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return state_ && state_->body ? state_->body->rigidbody : nullptr;
}

// One collider can own several fixtures, as a non-convex polygon does, so a hit in any of them is
// enough. The point is in world space, and an unregistered collider contains nothing.
bool Collider2D::OverlapPoint(Vec2 point) const {
    if (!state_ || !Finite(point)) return false;
    for (b2Fixture* f : state_->fixtures)
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    return false;
}

bool BoxCollider2D::SetSize(Vec2 size) {
    if (!Finite(size) || !(size.x > 0 && size.y > 0))
        return Refuse("size must be positive and finite, got (" + std::to_string(size.x) + ", " +
                      std::to_string(size.y) + ")");
    size_ = size;
    ShapeChanged();
    return true;
}

Shape2DDesc BoxCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Box;
    d.offset = offset();
    d.size = size_;
    return d;
}

bool CircleCollider2D::SetRadius(float radius) {
    if (!PositiveFinite(radius)) return Refuse("radius must be positive and finite, got " + std::to_string(radius));
    radius_ = radius;
    ShapeChanged();
    return true;
}

Shape2DDesc CircleCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Circle;
    d.offset = offset();
    d.radius = radius_;
    return d;
}

// The list is taken by value and moved into points_ after the last check. Either winding is
// accepted.
bool PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points.size() < 3) return Refuse("a polygon needs at least 3 points");
    for (Vec2 p : points)
        if (!Finite(p)) return Refuse("polygon points must be finite");
    // The sum is twice the signed area: a unit square gives 2 or -2 depending on its winding,
    // hence the fabs below. Doubles limit the rounding loss for small outlines far from the
    // origin.
    double area = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 u = points[i], v = points[(i + 1) % n];
        area += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    if (std::fabs(area) < 1e-6) return Refuse("the polygon has no area");
    // Compares every pair of sides that share no corner, so the cost grows with the square of the
    // point count. Starting at i + 2 skips the next side, and the test inside skips the last side
    // against the first: four points leave just pairs 0-2 and 1-3.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (Crosses(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return Refuse("the polygon's outline crosses itself");
        }
    points_ = std::move(points);
    ShapeChanged();
    return true;
}

Shape2DDesc PolygonCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Polygon;
    d.offset = offset();
    // Borrowed, not copied: the pointer is good while this collider lives, and the list is empty,
    // not null, before SetPoints succeeds.
    d.points = &points_;
    return d;
}

bool EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points.size() < 2) return Refuse("an edge needs at least 2 points");
    for (Vec2 p : points)
        if (!Finite(p)) return Refuse("edge points must be finite");
    // Box2D rejects chain vertices that nearly coincide: (0, 0) followed by (0.003, 0) is refused
    // here first. Just neighbours are compared, in unscaled local units, so a line may return to
    // its own start.
    for (std::size_t i = 1; i < points.size(); ++i)
        if ((points[i] - points[i - 1]).Length() < 0.005f)
            return Refuse("consecutive edge points must be at least 5 mm apart");
    points_ = std::move(points);
    ShapeChanged();
    return true;
}

Shape2DDesc EdgeCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Edge;
    d.offset = offset();
    d.points = &points_;
    return d;
}

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// Needs a collider, as do tag() and layer(); rigidbody() answers null without one.
GameObject& RaycastHit2D::gameObject() const { return collider->gameObject(); }
const std::string& RaycastHit2D::tag() const { return collider->gameObject().tag(); }
GameObject& Collision2D::gameObject() const { return collider->gameObject(); }
Rigidbody2D* Collision2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
int Collision2D::layer() const { return collider->gameObject().layer(); }

}  // namespace engine
