#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderState;
struct WorldImpl;
}

/// Plain description of a collider's shape, in the collider object's unscaled local frame; the world turns it into
/// the physics library's shape. Mesh and terrain data point into the collider, which outlives its shape.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Mesh, Terrain };
    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 size = Vec3::One();  ///< Box: full size. Terrain: width, maximum height, length.
    float radius = 0.5f;
    float height = 2.0f;  ///< Capsule: full height, caps included.
    int direction = 1;    ///< Capsule axis: 0 x, 1 y, 2 z.
    const std::vector<Vec3>* vertices = nullptr;
    const std::vector<int>* indices = nullptr;
    int columns = 0, rows = 0;  ///< Terrain samples along x and along z.
    const std::vector<float>* heights = nullptr;  ///< Terrain: rows x columns, row-major, 0..1 of size.y.
};

/// A collision volume on an object. It takes part in the object's `PhysicsWorld` service while enabled on an active
/// object: solid, it moves with the nearest `Rigidbody` among the object and its parents, or stays where its
/// transform puts it (static; moving the transform moves it at the next step); as a trigger it reports overlaps
/// instead of colliding. Sizes scale with the object's world scale. Bad values (non-positive or non-finite sizes)
/// are refused with an error in the log and the old value stays.
class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    Vec3 center() const { return center_; }
    bool SetCenter(Vec3 center);
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    /// World box of the collider as the world last placed it; a zero box at the object's position while it is not
    /// in a world.
    Bounds bounds() const;
    /// The body it moves with; null for a static or character collider.
    Rigidbody* attachedRigidbody() const;
    /// In a world now (enabled on an active object with a `PhysicsWorld` on the runtime).
    bool IsRegistered() const { return state_ != nullptr; }
    bool CompareTag(std::string_view tag) const;
    virtual ShapeDesc Describe() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Re-registers the shape after a change of size or kind, keeping the collider's contacts.
    void ShapeChanged();
    /// Logs "<Type> on '<path>': <message>" as an error and answers false.
    bool Refuse(std::string_view message) const;
    virtual const char* TypeName() const = 0;

private:
    friend class PhysicsWorld;
    friend class CharacterController;
    friend struct physics_detail::WorldImpl;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderState* state_ = nullptr;
    Vec3 center_;
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    bool SetSize(Vec3 size);
    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "BoxCollider"; }

private:
    Vec3 size_ = Vec3::One();
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    bool SetRadius(float radius);
    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "SphereCollider"; }

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    bool SetRadius(float radius);
    /// Full height, caps included; a height below twice the radius makes a sphere.
    bool SetHeight(float height);
    /// 0 x, 1 y, 2 z.
    bool SetDirection(int axis);
    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "CapsuleCollider"; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
