#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;
namespace physics_detail {
struct Collider2DState;
struct World2DImpl;
}  // namespace physics_detail

/// Plain description of a 2D shape in the collider object's unscaled local frame.
struct Shape2DDesc {
    enum class Kind { Box, Circle, Polygon, Edge };
    Kind kind = Kind::Box;
    Vec2 offset;
    Vec2 size{1, 1};
    float radius = 0.5f;
    const std::vector<Vec2>* points = nullptr;
};

/// A 2D collision shape. It joins the object's `PhysicsWorld2D` while enabled on an active object, moving with the
/// nearest `Rigidbody2D` among the object and its parents, or static where its transform puts it. Sizes scale with
/// the object's world scale (x and y). Refused values are logged as errors and leave the old value.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    Vec2 offset() const { return offset_; }
    bool SetOffset(Vec2 offset);
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    float friction() const { return friction_; }
    bool SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    bool SetBounciness(float bounciness);

    Rigidbody2D* attachedRigidbody() const;
    bool IsRegistered() const { return state_ != nullptr; }
    /// Whether a world point lies inside (edges contain no point).
    bool OverlapPoint(Vec2 point) const;
    virtual Shape2DDesc Describe() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ShapeChanged();
    bool Refuse(std::string_view message) const;
    virtual const char* TypeName() const = 0;

private:
    friend class PhysicsWorld2D;
    friend struct physics_detail::World2DImpl;
    PhysicsWorld2D* world_ = nullptr;
    physics_detail::Collider2DState* state_ = nullptr;
    Vec2 offset_;
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size() const { return size_; }
    bool SetSize(Vec2 size);
    Shape2DDesc Describe() const override;

protected:
    const char* TypeName() const override { return "BoxCollider2D"; }

private:
    Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    bool SetRadius(float radius);
    Shape2DDesc Describe() const override;

protected:
    const char* TypeName() const override { return "CircleCollider2D"; }

private:
    float radius_ = 0.5f;
};

/// A closed outline, convex or not (a non-convex one is cut into triangles). Refused: fewer than 3 points, points
/// that are not finite, a crossing outline or one without area.
class PolygonCollider2D : public Collider2D {
public:
    const std::vector<Vec2>& points() const { return points_; }
    bool SetPoints(std::vector<Vec2> points);
    Shape2DDesc Describe() const override;

protected:
    const char* TypeName() const override { return "PolygonCollider2D"; }

private:
    std::vector<Vec2> points_;
};

/// An open line of segments (hills, ground profiles); solid from both sides. Refused: fewer than 2 points, points
/// that are not finite or consecutive points closer than 5 mm.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<Vec2>& points() const { return points_; }
    bool SetPoints(std::vector<Vec2> points);
    Shape2DDesc Describe() const override;

protected:
    const char* TypeName() const override { return "EdgeCollider2D"; }

private:
    std::vector<Vec2> points_;
};

}  // namespace engine
