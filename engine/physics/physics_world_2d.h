#pragma once

#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"

namespace engine {

class Runtime;
namespace physics_detail {
struct World2DImpl;
}

/// The 2D physics world (x right, y up; rotations about z): a runtime service
/// (`runtime.AddService<PhysicsWorld2D>(runtime)`) stepped as `PhysicsWorld` is, in the FixedStep phase at the
/// runtime's fixed step, never at time scale 0: moved transforms are read in, the world steps, dynamic bodies
/// write their position (x, y) and rotation (about z; the object's z stays) back, then trigger and contact events
/// are delivered to `ITriggerListener2D` and `ICollisionListener2D` components after the step. Contacts need a
/// dynamic body on one side. Angles and angular speeds are in degrees.
class PhysicsWorld2D {
public:
    explicit PhysicsWorld2D(Runtime& runtime);
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    Runtime& runtime() const { return runtime_; }
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    int velocityIterations = 8;
    int positionIterations = 3;

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    /// A collider under the point (the first to have joined the world among several); null when none.
    Collider2D* OverlapPoint(Vec2 point, LayerMask mask = kDefaultRaycastLayers) const;
    /// The nearest collider along the ray within `distance`; none for a zero or non-finite direction.
    std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                        LayerMask mask = kDefaultRaycastLayers) const;

    void Step(float dt);

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    friend class WheelJoint2D;
    physics_detail::World2DImpl& impl() const { return *impl_; }

    Runtime& runtime_;
    std::unique_ptr<physics_detail::World2DImpl> impl_;
    int hookId_ = 0;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
