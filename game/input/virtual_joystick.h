#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handlers.h"

namespace engine {
class UIRect;
}

namespace vexor {

/// The on-screen stick. On a press and on every drag the touch point, taken into the container's own coordinates
/// and divided by the container's size, becomes `direction`: on each axis where the container's pivot is 0 the
/// area's centre is moved to 0 (minus 0.5); the vector is clamped to length 1 and then doubled, so each axis runs
/// from -1 to 1 inside the area and a drag outside it reaches a length of up to 2. The knob sits at
/// `joystickVirtualDistance` x `direction` and VB_JOYSTICK_RAW carries `direction`. A release centres the knob and
/// posts zero. A container of zero size along an axis gives 0 on that axis.
class VirtualJoystick : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IPointerUpHandler {
public:
    // Configured.
    float joystickVirtualDistance = 50;
    engine::UIRect* container = nullptr;  ///< The background area; its own rect when null.
    engine::UIRect* joystick = nullptr;   ///< The knob.

    engine::Vec2 direction;

    void OnPointerDown(const engine::PointerEventData& e) override { Follow(e.position); }
    void OnDrag(const engine::PointerEventData& e) override { Follow(e.position); }
    void OnPointerUp(const engine::PointerEventData& e) override;

    /// The direction for a touch at `screenPoint`, as a press there would set it.
    engine::Vec2 DirectionAt(engine::Vec2 screenPoint) const;

protected:
    void Awake() override;

private:
    void Follow(engine::Vec2 screenPoint);
    void Publish();
};

}  // namespace vexor
