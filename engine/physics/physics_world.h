#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class CharacterController;
class Collider;
class Rigidbody;
class Runtime;
namespace physics_detail {
struct WorldImpl;
}

/// The 3D physics world: a runtime service (`runtime.AddService<PhysicsWorld>(runtime)`) that colliders, bodies and
/// character controllers join while they are enabled.
///
/// One step runs in the FixedStep frame phase (after the components' `FixedUpdate`, only while game time holds a
/// fixed step, so never at time scale 0), with the runtime's `fixedDeltaTime`:
/// 1. transforms moved since the last step are read in (static colliders, triggers, kinematic bodies, dynamic
///    bodies teleported by code); an object with a non-finite pose is logged once and keeps its last pose;
/// 2. the physics library steps once (deterministic: the same inputs give the same poses, bit for bit);
/// 3. dynamic bodies write their poses back to their transforms;
/// 4. trigger and collision events are delivered to the listeners (see `ITriggerListener`).
///
/// Layers: a collider belongs to its object's layer (a rigid body's shape to the body's object's layer); two
/// colliders meet only when their layers collide (`IgnoreLayerCollision`). Triggers report only when one side
/// moves (a body or a character controller). Queries see the world as the last step (or a collider's joining, or a
/// character controller's move) left it.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Runtime& runtime() const { return runtime_; }
    Vec3 gravity() const;
    void SetGravity(Vec3 gravity);
    /// What `QueryTriggerInteraction::UseGlobal` means; true at first.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const { return !GetIgnoreLayerCollision(layerA, layerB); }

    /// The nearest hit along the ray within `maxDistance`; none for a zero or non-finite direction.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    /// Every collider the ray crosses, nearest first (one hit per collider).
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    /// A sphere swept along the ray: the first collider it would touch; `distance` is how far the centre travelled.
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                         LayerMask mask = kDefaultRaycastLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    /// Colliders touching or inside the sphere, in the order they joined the world.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    /// Reads moved transforms in now (the step does this by itself).
    void SyncTransforms();
    /// One step of `dt` seconds as the frame hook runs it; for tools and tests that drive the world by hand.
    void Step(float dt);

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;
    physics_detail::WorldImpl& impl() const { return *impl_; }

    Runtime& runtime_;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
    int hookId_ = 0;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
