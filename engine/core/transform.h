#pragma once

#include <cstdint>

#include "engine/core/mat4.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// Position, rotation and scale of an object relative to its parent, and the world pose composed through the
/// parents.
///
/// World values are cached: a change to a local value (or to the parent) marks this transform and its subtree
/// stale, stopping at transforms already stale, and the next world query recomputes each stale transform of the
/// chain once. A world query on an unchanged chain is O(1), and moving a parent costs one walk of its subtree's
/// fresh part, however many queries follow. The inverse (world-to-local) matrix is cached the same way, computed
/// only when an inverse query asks for it. The caches are main-thread state, like the rest of the object.
///
/// The world scale (`lossyScale`) is the product of the local scales; under a rotated parent with a non-uniform
/// scale the true world matrix has a skew that a scale vector cannot hold: the matrices are exact, the scale is
/// the usual approximation.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    /// Stored normalised.
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalPositionAndRotation(Vec3 p, Quat q);
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    /// World-space values, composed through the parents.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    /// Both at once, the way physics writes a body's pose back: one invalidation of the subtree.
    void SetPositionAndRotation(Vec3 world, Quat worldRotation);

    /// The object's axes in world space (unit length).
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    /// Turns the object so its forward points at `worldTarget` (nothing when the target is at its position).
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
    /// Moves by `worldDelta`.
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    /// Turns by Euler angles in degrees, about the object's own axes.
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    const Mat4& localToWorldMatrix() const;
    const Mat4& worldToLocalMatrix() const;

    /// A local point to world space (scale, rotation and position), and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// A local direction to world space: rotation only, length kept; and back.
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    /// A local vector to world space with scale and rotation, no position; and back.
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;

    GameObject& gameObject() const { return owner_; }
    /// How many times this transform's world pose was computed: tests and benchmarks check the cache with it.
    std::uint64_t worldRecomputeCount() const { return recomputeCount_; }
    /// A value that changes whenever the world pose may have changed since it was read: a local change of this
    /// transform or of a parent, or a new parent. Reading it refreshes the cached world pose, so a watcher that keeps
    /// the value sees every later change; comparing two values is O(1) however deep the object sits.
    std::uint64_t poseVersion() const {
        EnsureWorld();
        return poseVersion_;
    }

private:
    friend class GameObject;
    /// Marks this transform and its subtree stale, stopping at transforms already stale.
    void MarkDirty();
    void EnsureWorld() const;
    void EnsureInverse() const;

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::One();

    mutable Mat4 localToWorld_;
    mutable Mat4 worldToLocal_;
    mutable Quat worldRotation_;
    mutable Vec3 lossyScale_ = Vec3::One();
    /// The parent the cache was computed under: a parent changed behind the transform's back also counts.
    mutable const GameObject* cachedParent_ = nullptr;
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable std::uint64_t recomputeCount_ = 0;
    /// Bumped when a fresh world pose goes stale; a stale one has no reader to tell until it is refreshed.
    std::uint64_t poseVersion_ = 0;
};

}  // namespace engine
