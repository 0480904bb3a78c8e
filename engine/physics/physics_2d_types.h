#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

/// `Force` acts over the coming step; `Impulse` changes the velocity at once.
enum class ForceMode2D { Force, Impulse };

struct RaycastHit2D {
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;  ///< Of the ray's length.
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody() const;
    GameObject& gameObject() const;
    const std::string& tag() const;
};

/// A 2D contact as one side sees it; see `Collision` for the meaning of the fields.
struct Collision2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    Vec2 relativeVelocity;
    GameObject& gameObject() const;
    Rigidbody2D* rigidbody() const;
    int layer() const;
};

/// 2D trigger events, delivered as `ITriggerListener`'s.
class ITriggerListener2D {
public:
    virtual ~ITriggerListener2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerStay2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}
};

/// 2D contacts between solid colliders, delivered as `ICollisionListener`'s.
class ICollisionListener2D {
public:
    virtual ~ICollisionListener2D() = default;
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
};

}  // namespace engine
