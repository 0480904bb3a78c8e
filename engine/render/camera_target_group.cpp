/*
 * Keeps a list of weighted objects and derives from it a centre, an enclosing sphere and a camera
 * placement. `Frame` builds on `Sphere`, which builds on `Center`, and each of them filters the
 * members through `Live` again, so a destroyed or zero-weight member stops counting at once
 * although its entry stays in the list.
 */
#include "engine/render/camera_target_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
// The pointer returned does not own the object, so use it at once and do not store it.
GameObject* Live(const CameraTargetGroup::Member& m) {
    GameObject* o = m.target.lock().get();
    return o && !o->IsDestroyed() && m.weight > 0 ? o : nullptr;
}
}  // namespace

void CameraTargetGroup::AddMember(GameObject* target, float weight, float radius) {
    if (!target) return;
    // A single NaN or infinite weight would spoil the sums in `Center` for the whole group, so
    // such a value counts as 0, as does a negative one.
    weight = std::isfinite(weight) ? std::max(0.0f, weight) : 0.0f;
    radius = std::isfinite(radius) ? std::max(0.0f, radius) : 0.0f;
    for (Member& m : members_) {
        if (m.target.lock().get() == target) {
            m.weight = weight;
            m.radius = radius;
            return;
        }
    }
    members_.push_back({target->Ref(), weight, radius});
}

void CameraTargetGroup::RemoveMember(const GameObject* target) {
    // Expired entries go in the same pass, whichever target was asked for.
    std::erase_if(members_,
                  [target](const Member& m) { return m.target.expired() || m.target.lock().get() == target; });
}

bool CameraTargetGroup::IsEmpty() const {
    return std::none_of(members_.begin(), members_.end(), [](const Member& m) { return Live(m) != nullptr; });
}

Vec3 CameraTargetGroup::Center() const {
    Vec3 sum;
    float weights = 0;
    for (const Member& m : members_) {
        if (GameObject* o = Live(m)) {
            // Positions x = 0 with weight 1 and x = 10 with weight 3 give 30 / 4 = 7.5.
            sum += o->transform().position() * m.weight;
            weights += m.weight;
        }
    }
    return weights > 0 ? sum / weights : transform().position();
}

BoundingSphere CameraTargetGroup::Sphere() const {
    const Vec3 center = Center();
    float radius = 0;
    for (const Member& m : members_)
        if (GameObject* o = Live(m)) radius = std::max(radius, Distance(o->transform().position(), center) + m.radius);
    return {center, radius};
}

void CameraTargetGroup::Frame(Camera& camera, float padding) const {
    if (IsEmpty()) return;
    const BoundingSphere sphere = Sphere();
    // The lower bound keeps the divisions by `fill` finite when the padding is 1 or more.
    const float fill = std::clamp(1.0f - padding, 0.05f, 1.0f);
    Transform& t = camera.transform();
    if (camera.orthographic()) {
        const float radius = std::max(sphere.radius, 1e-3f);
        // The size is half the view's height, so a view narrower than high needs more of it:
        // radius 4.5, fill 0.9 and aspect 0.5 give 10.
        camera.orthographicSize = radius / fill / std::min(1.0f, camera.aspect());
        // Distance does not change the size of an orthographic picture, so the camera keeps its
        // own unless the near plane would cut the sphere.
        const float back = std::max(camera.nearClipPlane + radius, Dot(t.position() - sphere.center, -t.forward()));
        t.SetPosition(sphere.center - t.forward() * back);
        return;
    }
    const float halfV = camera.fieldOfView * kDegToRad * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * camera.aspect());
    const float halfAngle = std::min(halfV, halfH);
    // The sine, not the tangent, makes the view's edges touch the sphere: radius 0.9, fill 0.9 and
    // a half angle of 30 degrees give 2.
    const float distance = std::max(sphere.radius / fill / std::sin(halfAngle), camera.nearClipPlane + sphere.radius);
    t.SetPosition(sphere.center - t.forward() * distance);
}

void CameraTargetGroup::LateUpdate() {
    if (!IsEmpty()) transform().SetPosition(Center());
}

}  // namespace engine
