/*
 * Carries its object on an orbit around a followed target and turns it towards a point of
 * interest. Two axis values hold the state: x is the heading in degrees, y runs from 0 to 1
 * through the bottom, middle and top orbits. Each `LateUpdate` applies input to them, lets
 * recentring pull x towards the target's heading, and then calls `Place`, the one method that
 * turns the values into a position and rotation.
 */
#include "engine/render/follow_camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/virtual_axes.h"
#include "engine/render/camera.h"
#include "engine/render/camera_target_group.h"

namespace engine {

namespace {
CameraOrbit Blend(const CameraOrbit& a, const CameraOrbit& b, float t) {
    return {LerpUnclamped(a.height, b.height, t), LerpUnclamped(a.radius, b.radius, t),
            LerpUnclamped(a.trackedObjectOffset, b.trackedObjectOffset, t)};
}

float ReadAxis(const Runtime& runtime, const RigAxis& axis) {
    if (axis.inputAxisName.empty()) return 0;
    const VirtualAxes* axes = runtime.FindService<VirtualAxes>();
    const float v = axes ? axes->GetAxis(axis.inputAxisName) : 0.0f;
    // The result is added to a stored axis value, where a NaN would remain in the frames that
    // follow.
    if (!std::isfinite(v)) return 0;
    return axis.invert ? -v : v;
}
}  // namespace

void FollowCameraRig::SetTargets(GameObject* followTarget, GameObject* lookAtTarget) {
    follow = followTarget ? followTarget->Ref() : std::weak_ptr<GameObject>{};
    lookAt = lookAtTarget ? lookAtTarget->Ref() : std::weak_ptr<GameObject>{};
}

void FollowCameraRig::Recenter() {
    // The floor keeps a recentring time of 0 working: `recenterLeft_` must be above 0 for
    // `LateUpdate` to act on it.
    recenterLeft_ = std::max(recenteringTime, 1e-4f);
}

void FollowCameraRig::SetShown(bool shown) {
    shown_ = shown;
    if (Camera* camera = gameObject().GetComponent<Camera>()) camera->SetEnabled(shown);
    // Placing at once spares the camera a picture from where the rig was left, as a hidden rig
    // does not move.
    if (shown) Place();
}

CameraOrbit FollowCameraRig::CurrentOrbit() const {
    const float y = Clamp01(yAxis.value);
    // Each half of the range spans one pair of orbits: 0.75 is halfway from middle to top, 0.25
    // halfway from bottom to middle, and both halves meet in the middle orbit at 0.5.
    return y >= 0.5f ? Blend(orbits[kMiddle], orbits[kTop], (y - 0.5f) * 2)
                     : Blend(orbits[kBottom], orbits[kMiddle], y * 2);
}

float FollowCameraRig::TargetHeading() const {
    const auto target = follow.lock();
    if (!target) return xAxis.value;
    const Vec3 f = target->transform().forward();
    // A target facing straight up or down has no heading; returning the current value leaves
    // recentring no gap to close.
    if (f.x * f.x + f.z * f.z < 1e-10f) return xAxis.value;
    // The x component comes first because heading 0 faces +z: a forward of (1, 0, 0) gives 90.
    return std::atan2(f.x, f.z) * kRadToDeg;
}

void FollowCameraRig::Place() {
    const auto target = follow.lock();
    if (!target || target->IsDestroyed()) return;
    const CameraOrbit orbit = CurrentOrbit();
    const Vec3 pivot = target->transform().position();
    // At heading 0, height 2 and radius 5 put the rig 2 above the target and 5 behind it along -z;
    // at heading 90 it is behind along -x.
    const Vec3 position = pivot + Quat::AngleAxis(xAxis.value, Vec3::Up()) * Vec3{0, orbit.height, -orbit.radius};
    Vec3 focus = pivot;
    if (const auto look = lookAt.lock(); look && !look->IsDestroyed()) {
        const auto* group = look->GetComponent<CameraTargetGroup>();
        // The centre is computed anew, so the focus does not depend on whether the group's own
        // `LateUpdate` has already moved its object this frame.
        focus = group && !group->IsEmpty() ? group->Center() : look->transform().position();
    }
    focus += orbit.trackedObjectOffset;
    const Vec3 direction = focus - position;
    // A focus that coincides with the rig gives no direction to look in, so the rotation stays.
    transform().SetPositionAndRotation(
        position, direction.SqrLength() > 1e-12f ? Quat::LookRotation(direction) : transform().rotation());
}

void FollowCameraRig::LateUpdate() {
    if (!shown_) return;
    const float dt = runtime().time().deltaTime;
    const float inputX = ReadAxis(runtime(), xAxis);
    const float inputY = ReadAxis(runtime(), yAxis);
    xAxis.value = Repeat(xAxis.value + inputX * xAxis.maxSpeed * dt, 360.0f);
    yAxis.value = Clamp01(yAxis.value + inputY * yAxis.maxSpeed * dt);

    const bool input = inputX != 0 || inputY != 0;
    idleTime_ = input ? 0 : idleTime_ + dt;
    // Recentring starts only when none is running, since a restart each frame would reset the time
    // left and it would never arrive.
    if (recenterEnabled && !input && idleTime_ >= recenterWaitTime && recenterLeft_ <= 0 && dt > 0) Recenter();
    if (recenterLeft_ > 0 && dt > 0) {
        // Close the remaining gap in proportion to the time left, so it arrives when the time runs out.
        const float step = std::min(1.0f, dt / recenterLeft_);
        // With a gap of 90 degrees, 1 s left and frames of 0.25 s, the steps are 1/4 of 90, then
        // 1/3 of 67.5: 22.5 degrees each, an even turn.
        xAxis.value = Repeat(xAxis.value + DeltaAngle(xAxis.value, TargetHeading()) * step, 360.0f);
        recenterLeft_ = std::max(0.0f, recenterLeft_ - dt);
    }
    Place();
}

}  // namespace engine
