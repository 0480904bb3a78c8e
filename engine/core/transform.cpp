/*
 * Composes local position, rotation and scale into world matrices, computed only when a query
 * needs them. Local setters store values and mark the subtree stale; world queries pass through
 * EnsureWorld and inverse ones through EnsureInverse, both refreshing the parents first.
 * World-space setters convert into the parent's space and finish in the local setters, so they
 * share one invalidation path.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"

namespace engine {

namespace {
float InverseOrZero(float s) {
    return s == 0.0f ? 0.0f : 1.0f / s;
}

/// The inverse of TRS(p, q, s): S^-1 * R^-1 * T(-p), with a flat axis mapped to 0 rather than infinity.
Mat4 InverseTRS(Vec3 p, Quat q, Vec3 s) {
    const Vec3 inverseScale{InverseOrZero(s.x), InverseOrZero(s.y), InverseOrZero(s.z)};
    // Applied right to left: with p = (10,0,0), no rotation and scale 2, the point (12,0,0) moves
    // to (2,0,0), then shrinks to (1,0,0).
    return Mat4::Scale(inverseScale) * Mat4::Rotate(q.Inverse()) * Mat4::Translate(-p);
}
}  // namespace

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::MarkDirty() {
    // Stopping here relies on refreshes running parent first: a fresh child implies fresh parents,
    // so everything below a stale transform is already stale.
    if (dirty_) return;
    dirty_ = true;
    ++poseVersion_;
    inverseDirty_ = true;
    for (GameObject* child : owner_.children())
        child->transform().MarkDirty();
}

void Transform::EnsureWorld() const {
    const GameObject* parent = owner_.parent();
    if (!dirty_ && cachedParent_ == parent) return;
    const Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent) {
        const Transform& p = parent->transform();
        p.EnsureWorld();
        // The parent's matrix goes on the left so the local pose applies first.
        localToWorld_ = p.localToWorld_ * local;
        worldRotation_ = (p.worldRotation_ * localRotation_).Normalized();
        lossyScale_ = p.lossyScale_.Scale(localScale_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    // Covers a parent change that arrived without MarkDirty; it must compare before cachedParent_
    // is overwritten below.
    if (cachedParent_ != parent) inverseDirty_ = true;
    cachedParent_ = parent;
    dirty_ = false;
    ++recomputeCount_;
}

void Transform::EnsureInverse() const {
    // Must precede the flag test, since EnsureWorld may itself set inverseDirty_ on noticing a new
    // parent.
    EnsureWorld();
    if (!inverseDirty_) return;
    const Mat4 inverseLocal = InverseTRS(localPosition_, localRotation_, localScale_);
    if (const GameObject* parent = owner_.parent()) {
        const Transform& p = parent->transform();
        p.EnsureInverse();
        // Inverting a product reverses its order: (parent * local)^-1 = local^-1 * parent^-1.
        worldToLocal_ = inverseLocal * p.worldToLocal_;
    } else {
        worldToLocal_ = inverseLocal;
    }
    inverseDirty_ = false;
}

Vec3 Transform::position() const {
    EnsureWorld();
    return localToWorld_.GetPosition();
}

Quat Transform::rotation() const {
    EnsureWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    EnsureWorld();
    return lossyScale_;
}

const Mat4& Transform::localToWorldMatrix() const {
    EnsureWorld();
    return localToWorld_;
}

const Mat4& Transform::worldToLocalMatrix() const {
    EnsureInverse();
    return worldToLocal_;
}

void Transform::SetPosition(Vec3 world) {
    const GameObject* parent = owner_.parent();
    SetLocalPosition(parent ? parent->transform().InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    const GameObject* parent = owner_.parent();
    // World rotation is parent * local, so the parent's inverse on the left leaves the local part.
    SetLocalRotation(parent ? parent->transform().rotation().Inverse() * world : world);
}

void Transform::SetPositionAndRotation(Vec3 world, Quat worldRotation) {
    if (const GameObject* parent = owner_.parent()) {
        const Transform& p = parent->transform();
        SetLocalPositionAndRotation(p.InverseTransformPoint(world), p.rotation().Inverse() * worldRotation);
    } else {
        SetLocalPositionAndRotation(world, worldRotation);
    }
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 direction = worldTarget - position();
    // The threshold is on squared length, so targets closer than about 1e-6 units leave the
    // rotation unchanged.
    if (direction.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(direction, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return localToWorldMatrix().MultiplyPoint3x4(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return worldToLocalMatrix().MultiplyPoint3x4(world);
}

Vec3 Transform::TransformVector(Vec3 local) const {
    return localToWorldMatrix().MultiplyVector(local);
}

Vec3 Transform::InverseTransformVector(Vec3 world) const {
    return worldToLocalMatrix().MultiplyVector(world);
}

}  // namespace engine
