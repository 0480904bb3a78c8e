/*
 * Builds a camera's view and projection matrices and converts points between world, viewport and
 * screen coordinates. The screen conversions go through the viewport ones: `pixelRect` relates
 * pixels to fractions of the viewport, and the half-size of the view at a point's distance relates
 * those fractions to the world. Nothing is cached, so each call works from the transform, fields
 * and screen size of that moment.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"

namespace engine {

namespace {
constexpr Vec2 kHeadlessScreen{1280, 720};
}

Vec2 Camera::ScreenSize() const {
    if (const Device* device = runtime().FindService<Device>())
        return {static_cast<float>(device->ScreenWidth()), static_cast<float>(device->ScreenHeight())};
    return kHeadlessScreen;
}

ScreenRect Camera::pixelRect() const {
    const Vec2 screen = ScreenSize();
    return {{rect.min.x * screen.x, rect.min.y * screen.y}, {rect.size.x * screen.x, rect.size.y * screen.y}};
}

// A viewport without height gives 1 instead of a division by zero.
float Camera::aspect() const {
    const ScreenRect r = pixelRect();
    return r.size.y > 0 ? r.size.x / r.size.y : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const Mat4 cameraToWorld = Mat4::TRS(t.position(), t.rotation(), Vec3::One());
    // The object looks along its +z but view space looks down -z, so z is flipped after the
    // inverse: a point 5 in front of the camera ends at z = -5.
    return Mat4::Scale({1, 1, -1}) * cameraToWorld.Inverse();
}

Mat4 Camera::projectionMatrix() const {
    return orthographic() ? Mat4::Orthographic(orthographicSize, aspect(), nearClipPlane, farClipPlane)
                          : Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = transform();
    // In the camera's own frame: +x right, +y up, +z forward.
    const Vec3 local = t.rotation().Inverse() * (world - t.position());
    // A perspective view grows with distance: at 60 degrees and z = 10 the half height is 10 *
    // tan(30°), about 5.77.
    const float halfHeight = orthographic() ? orthographicSize : local.z * std::tan(fieldOfView * kDegToRad * 0.5f);
    if (!orthographic() && local.z <= 0) return {0.5f, 0.5f, local.z};
    const float halfWidth = halfHeight * aspect();
    // A zero `orthographicSize` or a viewport without width would otherwise divide by zero below.
    if (halfHeight == 0 || halfWidth == 0) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Transform& t = transform();
    const float distance = viewport.z;
    const float halfHeight = orthographic() ? orthographicSize : distance * std::tan(fieldOfView * kDegToRad * 0.5f);
    const float halfWidth = halfHeight * aspect();
    // Undoes the mapping of `WorldToViewportPoint`: 0..1 becomes -1..1, so x = 0.75 lies half of
    // `halfWidth` to the right of the axis.
    const Vec3 local{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, distance};
    return t.position() + t.rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const ScreenRect r = pixelRect();
    return {r.min.x + v.x * r.size.x, r.min.y + v.y * r.size.y, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const ScreenRect r = pixelRect();
    // Along a side where the viewport has no size, the point counts as its middle.
    const float vx = r.size.x > 0 ? (screen.x - r.min.x) / r.size.x : 0.5f;
    const float vy = r.size.y > 0 ? (screen.y - r.min.y) / r.size.y : 0.5f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic()) return {onNear, transform().forward()};
    // With a near plane at 0, `onNear` falls on the camera itself and gives no direction, so the
    // forward stands in.
    const Vec3 direction = (onNear - transform().position()).Normalized();
    return {onNear, direction == Vec3{} ? transform().forward() : direction};
}

}  // namespace engine
