#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// One of a follow rig's three rings around its target: the camera sits `height` above the followed object and
/// `radius` away from it, and looks at the look-at object's position plus `trackedObjectOffset` (world units).
struct CameraOrbit {
    float height = 0;
    float radius = 1;
    Vec3 trackedObjectOffset{};
};

/// An input-driven axis of the rig: `value` moves by the named input axis times `maxSpeed` per second.
struct RigAxis {
    float value = 0;
    /// Units per second at full input.
    float maxSpeed = 0;
    /// The `VirtualAxes` name it reads; empty reads nothing.
    std::string inputAxisName;
    bool invert = false;
};

/// A camera rig that orbits a followed object on three rings (top, middle, bottom), the way a third-person
/// camera does. It moves and turns its own object (the one with the `Camera`) after each frame's updates.
///
/// - The x axis is the heading in degrees about the world's up: 0 puts the camera behind the target looking
///   along +z, 90 behind it looking along +x. The y axis runs 0..1 from the bottom ring through the middle
///   (0.5) to the top; height, radius and tracked offset blend linearly between neighbouring rings.
/// - Input comes from the runtime's `VirtualAxes` by name, scaled by each axis's `maxSpeed` and the frame's
///   scaled delta time: the rig stands still while the game is paused.
/// - Re-centring turns the heading, over `recenteringTime` seconds, to behind the followed object (its forward
///   with the vertical part dropped): `Recenter()` once (the re-centring stays on for `recenteringTime`), or
///   continuously with `recenterEnabled` after `recenterWaitTime` seconds without input.
/// - `SetShown(false)` hides the view (the camera component is disabled) and stops the rig; `SetShown(true)`
///   brings it back, placed at once.
/// Without a followed object the rig stays where it is. With a look-at object that has a `CameraTargetGroup`,
/// it looks at the group's centre.
class FollowCameraRig : public Component {
public:
    std::weak_ptr<GameObject> follow;
    std::weak_ptr<GameObject> lookAt;
    /// Top, middle, bottom.
    std::array<CameraOrbit, 3> orbits{{{4.5f, 1.75f, {}}, {2.5f, 3.0f, {}}, {0.4f, 1.3f, {}}}};
    RigAxis xAxis{0, 300, "Horizontal", false};
    RigAxis yAxis{0.5f, 2, "Vertical", false};
    bool recenterEnabled = false;
    float recenterWaitTime = 1;
    float recenteringTime = 0.2f;

    static constexpr int kTop = 0, kMiddle = 1, kBottom = 2;

    void SetTargets(GameObject* followTarget, GameObject* lookAtTarget);
    /// Re-centres behind the followed object over `recenteringTime`.
    void Recenter();
    bool isRecentering() const { return recenterLeft_ > 0; }
    void SetShown(bool shown);
    bool shown() const { return shown_; }

    /// The blended ring at the current y axis value.
    CameraOrbit CurrentOrbit() const;
    /// Moves the camera to where the axes put it, now, without input or re-centring.
    void Place();

protected:
    void LateUpdate() override;

private:
    float TargetHeading() const;

    bool shown_ = true;
    float recenterLeft_ = 0;
    float idleTime_ = 0;
};

}  // namespace engine
