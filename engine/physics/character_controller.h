#pragma once

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

/// Which sides a `Move` touched something on (combine with `&`).
enum CollisionFlags : std::uint32_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

/// A capsule moved by code with collide-and-slide, as characters are. It does not fall by itself: the caller adds
/// gravity to the moves it asks for. Each `Move` slides along what it hits, climbs ledges up to `stepOffset`, walks
/// up slopes up to `slopeLimit` degrees (steeper ones stop it like walls) and keeps `skinWidth` between itself and
/// the world. It is a solid collider for the others: triggers see it, queries hit it, dynamic bodies bump into it.
/// A disabled controller neither moves nor collides.
class CharacterController : public Collider {
public:
    float radius() const { return radius_; }
    bool SetRadius(float radius);
    /// Full height, caps included; at least twice the radius.
    float height() const { return height_; }
    bool SetHeight(float height);
    float stepOffset() const { return stepOffset_; }
    bool SetStepOffset(float offset);
    float slopeLimit() const { return slopeLimit_; }
    bool SetSlopeLimit(float degrees);
    float skinWidth() const { return skinWidth_; }
    bool SetSkinWidth(float width);

    /// Moves the object by `motion` (world units) as far as the world lets it; answers what it touched. Refused
    /// (error logged, no move) when `motion` is not finite; does nothing while disabled or not in a world.
    std::uint32_t Move(Vec3 motion);
    /// Touched ground during the last `Move`.
    bool isGrounded() const { return isGrounded_; }
    std::uint32_t collisionFlags() const { return flags_; }
    /// Displacement of the last `Move` divided by the runtime's delta time (zero when that is 0).
    Vec3 velocity() const { return velocity_; }

    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "CharacterController"; }
    void OnDisable() override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    bool isGrounded_ = false;
    std::uint32_t flags_ = CollidedNone;
    Vec3 velocity_;
};

}  // namespace engine
