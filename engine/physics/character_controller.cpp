/*
 * Moves a capsule through the physics world by sweeping it from place to place instead of letting
 * the solver push it. Radius and height changes rebuild the registered shape, while step offset,
 * slope limit and skin width are simply read by the next Move. Move runs an optional rise, a
 * horizontal slide, a vertical slide and a descent, then writes the result to the transform and
 * the collision object. The ground contact found by one Move decides whether the next may climb a
 * step, so results depend on the sequence of calls.
 */
#include "engine/physics/character_controller.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {
// Motion still left after four deflections is dropped, which bounds the sweeps spent in a tight
// corner.
constexpr int kSlideIterations = 4;
constexpr float kMinMove = 1e-5f;
bool PositiveFinite(float f) { return std::isfinite(f) && f > 0; }
}  // namespace

// Growing the radius drags the height along, so that it never falls below two radii: with height
// 2, radius 1.5 gives height 3. Shrinking the radius later does not bring the old height back.
bool CharacterController::SetRadius(float radius) {
    if (!PositiveFinite(radius)) return Refuse("radius must be positive and finite, got " + std::to_string(radius));
    radius_ = radius;
    if (height_ < 2 * radius_) height_ = 2 * radius_;
    ShapeChanged();
    return true;
}

bool CharacterController::SetHeight(float height) {
    if (!PositiveFinite(height)) return Refuse("height must be positive and finite, got " + std::to_string(height));
    height_ = std::max(height, 2 * radius_);
    ShapeChanged();
    return true;
}

bool CharacterController::SetStepOffset(float offset) {
    if (!std::isfinite(offset) || offset < 0) return Refuse("step offset must be finite and not negative");
    stepOffset_ = offset;
    return true;
}

bool CharacterController::SetSlopeLimit(float degrees) {
    if (!std::isfinite(degrees) || degrees < 0 || degrees > 180) return Refuse("slope limit must lie in 0..180 degrees");
    slopeLimit_ = degrees;
    return true;
}

bool CharacterController::SetSkinWidth(float width) {
    if (!std::isfinite(width) || width < 0) return Refuse("skin width must be finite and not negative");
    skinWidth_ = width;
    return true;
}

ShapeDesc CharacterController::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center();
    d.radius = radius_;
    d.height = height_;
    d.direction = 1;
    return d;
}

// Clearing the ground flag means the first Move after enabling again cannot climb a step.
void CharacterController::OnDisable() {
    Collider::OnDisable();
    isGrounded_ = false;
}

std::uint32_t CharacterController::Move(Vec3 motion) {
    if (!IsFinite(motion)) {
        Refuse("Move refused: the motion is not finite");
        return CollidedNone;
    }
    // An early exit leaves the stored flags, ground state and velocity describing the last move
    // that ran.
    if (!state_ || !world_ || !state_->placed || !isActiveAndEnabled()) return CollidedNone;
    WorldImpl& w = world_->impl();
    ColliderState& self = *state_;
    const WorldPose pose = ComputeWorldPose(gameObject());
    const btTransform startFrame = w.ObjectFrame(self, pose);
    const Vec3 start = FromBt(startFrame.getOrigin());
    // Least upward part of a walkable normal: 45 degrees gives about 0.707, so a 30 degree slope
    // (0.866) carries the character and a 60 degree one (0.5) does not.
    const float minGroundY = std::cos(slopeLimit_ * kDegToRad);
    const Vec3 up{0, 1, 0};
    std::uint32_t flags = CollidedNone;
    bool landed = false;

    // Both ends use the identity rotation, so the capsule is swept upright however the object is
    // turned.
    auto sweep = [&](Vec3 from, Vec3 to) {
        return SweepCapsule(w, self, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                            btTransform(btQuaternion::getIdentity(), ToBt(to)));
    };
    // The extra -0.1 bound matters for limits near 90 degrees, where minGroundY is almost 0 and a
    // wall leaning slightly over (y = -0.05) would otherwise count as a ceiling.
    auto classify = [&](Vec3 n) {
        if (n.y >= minGroundY) {
            flags |= CollidedBelow;
            landed = true;
        } else if (n.y <= -minGroundY && n.y < -0.1f) {
            flags |= CollidedAbove;
        } else {
            flags |= CollidedSides;
        }
    };
    // Moves from p along delta, sliding along what it meets. Walking, a surface too steep to stand on acts as a
    // vertical wall, so the slide never carries the character up it; falling, the slide runs down such a surface.
    auto slide = [&](Vec3 p, Vec3 delta, bool walking, bool& walkableLanding) {
        walkableLanding = false;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = delta.Length();
            if (len < kMinMove) break;
            const Vec3 dir = delta / len;
            const SweepHit hit = sweep(p, p + delta);
            if (!hit.hit) {
                p = p + delta;
                break;
            }
            // The skin is measured at right angles to the surface, so along the path it grows as
            // the approach flattens: skin 0.02 costs 0.02 head-on and 0.04 at approach 0.5. The
            // floor of 0.05 limits this to 20 skin widths.
            const float approach = std::max(-Dot(dir, hit.normal), 0.05f);
            const float travel = std::max(0.0f, hit.fraction * len - skinWidth_ / approach);
            p = p + dir * travel;
            classify(hit.normal);
            Vec3 plane = hit.normal;
            const bool walkable = hit.normal.y >= minGroundY;
            // Stopping here keeps a standing character from creeping downhill under the caller's
            // gravity.
            if (!walking && walkable) {
                walkableLanding = true;
                break;
            }
            if (walking && !walkable) {
                const Vec3 flat{hit.normal.x, 0, hit.normal.z};
                if (flat.Length() > 1e-4f) plane = flat / flat.Length();
            }
            Vec3 rest = dir * (len - travel);
            rest = rest - plane * Dot(rest, plane);
            // Motion that an earlier walkable slope turned upwards would otherwise keep climbing
            // against the steep surface.
            if (walking && !walkable && rest.y > 0) rest.y = 0;
            delta = rest;
        }
        return p;
    };

    const Vec3 horizontal{motion.x, 0, motion.z};
    const float vertical = motion.y;
    auto run = [&](float stepUp) {
        flags = CollidedNone;
        landed = false;
        Vec3 p = start;
        float raised = 0;
        if (stepUp > 0) {
            const SweepHit hit = sweep(p, p + up * stepUp);
            // A low ceiling shortens the rise: step 0.3 hit at fraction 0.5 with skin 0.02 raises
            // by 0.13.
            raised = hit.hit ? std::max(0.0f, hit.fraction * stepUp - skinWidth_) : stepUp;
            p = p + up * raised;
        }
        bool walkable = false;
        p = slide(p, horizontal, true, walkable);
        if (vertical > 0) p = slide(p, up * vertical, false, walkable);
        // The descent takes back the rise and adds the downward motion: raised 0.3 and vertical
        // -0.1 sweep down 0.4. When both are zero nothing probes below, so a purely horizontal
        // move can end ungrounded.
        const float down = raised + std::max(0.0f, -vertical);
        walkable = false;
        if (down > 0) p = slide(p, up * -down, false, walkable);
        return std::pair{p, raised > 0 && !walkable};
    };

    const bool tryStep = stepOffset_ > 0 && isGrounded_ && horizontal.Length() > kMinMove;
    auto [end, failedStep] = run(tryStep ? stepOffset_ : 0.0f);
    // A step that does not end on walkable ground (a ledge too high, a slope too steep, thin air) is undone: the
    // move is made again without climbing.
    if (failedStep) std::tie(end, failedStep) = run(0.0f);

    const Vec3 moved = end - start;
    GameObject& object = gameObject();
    // The sweeps track the capsule's frame, which may be offset from the object, so the
    // displacement is applied and not the end point.
    object.transform().SetPosition(pose.position + moved);
    const WorldPose after = ComputeWorldPose(object);
    self.object->setWorldTransform(w.ObjectFrame(self, after));
    // Bullet does not refresh the broadphase box when a transform is set, so without this, queries
    // before the next step could miss the capsule at its new place.
    w.world->updateSingleAabb(self.object.get());
    self.watch.Snapshot(object);
    flags_ = flags;
    isGrounded_ = (flags & CollidedBelow) != 0;
    const float dt = runtime().time().deltaTime;
    velocity_ = dt > 0 ? moved / dt : Vec3{};
    return flags;
}

}  // namespace engine
