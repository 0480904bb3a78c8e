#pragma once

#include "engine/core/component.h"
#include "engine/core/mat4.h"
#include "engine/core/math.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_rect.h"

namespace engine {

enum class CameraProjection { Perspective, Orthographic };
/// What a camera clears before it draws: its viewport to its background colour, or only the depth, so what
/// earlier cameras drew stays behind what it draws.
enum class CameraClearFlags { SolidColor, Depth };

/// A viewpoint the renderer draws from: the object's position and rotation (its scale is ignored), looking along
/// its forward (+z) with +y up.
///
/// Screen coordinates are pixels with the origin at the lower-left corner of the screen and y up, the same as
/// the UI's; the screen size is the `Device` service's when the runtime has one, else 1280 x 720. A screen point's
/// z is the distance in front of the camera along its forward. `rect` is the viewport as fractions of the
/// screen.
class Camera : public Component {
public:
    CameraProjection projection = CameraProjection::Perspective;
    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60;
    /// Half the view's height in world units (orthographic).
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    /// The viewport as fractions of the screen: lower-left corner and size.
    ScreenRect rect{{0, 0}, {1, 1}};
    /// Cameras draw in increasing depth; a later one draws over an earlier one.
    float depth = 0;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    /// The layers this camera draws, one bit per layer.
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    bool orthographic() const { return projection == CameraProjection::Orthographic; }
    /// The screen size in pixels.
    Vec2 ScreenSize() const;
    /// The viewport in pixels.
    ScreenRect pixelRect() const;
    float aspect() const;

    /// World to view space: the camera at the origin looking down -z (the graphics-API convention).
    Mat4 worldToCameraMatrix() const;
    /// View to clip space, depth mapped to -1..1.
    Mat4 projectionMatrix() const;

    /// A world point to a screen point (pixels, z = distance in front). A point behind or on a perspective
    /// camera's plane has no screen position: its x and y are the camera's viewport centre and z is its
    /// (negative or zero) distance.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// A screen point (pixels, z = distance in front) to the world point it shows.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The ray from the camera through a screen point, starting on the near plane.
    Ray ScreenPointToRay(Vec2 screen) const;
    /// Viewport coordinates: 0..1 across the camera's viewport, z the distance in front.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
};

}  // namespace engine
