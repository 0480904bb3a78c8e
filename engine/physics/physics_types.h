#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

inline bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// Bit `n` stands for object layer `n` (0..31); a mask of all ones takes every layer.
using LayerMask = std::uint32_t;
inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// Layer 2 is the layer that queries skip unless a mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

/// How a force or torque reaches a body: `Force` and `Acceleration` act over the coming step (the first scaled by
/// mass), `Impulse` and `VelocityChange` change the velocity at once (the first divided by mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Whether a query sees trigger colliders: `UseGlobal` follows the world's `queriesHitTriggers`.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  ///< Half the size.
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

/// What a ray or sweep hit. `collider` stays valid through the frame of the query.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    GameObject& gameObject() const;
    const std::string& tag() const;
};

/// A contact as one side sees it: `collider` is the other side, `normal` points from the other collider towards
/// this one, `relativeVelocity` is this side's velocity minus the other's just before they met.
struct Collision {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
    GameObject& gameObject() const;
    Rigidbody* rigidbody() const;
    int layer() const;
};

/// Components that want trigger events implement this; the world calls it after its step (never from inside the
/// physics library) on the trigger's object and on the other collider's object, and on the object of a
/// collider's rigid body when that is another object. Enter and exit come once per pair of colliders; stay comes at
/// every step in between. A collider that is disabled or destroyed while touching gives its exit at once.
class ITriggerListener {
public:
    virtual ~ITriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
};

/// Components that want contacts between solid colliders (at least one on a dynamic body) implement this; delivery
/// follows the rules of `ITriggerListener`.
class ICollisionListener {
public:
    virtual ~ICollisionListener() = default;
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
};

}  // namespace engine
