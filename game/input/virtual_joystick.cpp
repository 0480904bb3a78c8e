/*
 * Turns touch points into a stick direction, moves the knob and tells listeners. Press, drag and
 * release all end in Publish, so the knob and the posted value come from the same direction.
 */
#include "game/input/virtual_joystick.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void VirtualJoystick::Awake() {
    if (!container) container = gameObject().GetComponent<engine::UIRect>();
}

engine::Vec2 VirtualJoystick::DirectionAt(engine::Vec2 screenPoint) const {
    if (!container) return {};
    const engine::Vec2 local = container->ScreenPointToLocal(screenPoint);
    const engine::Vec2 size = container->Size();
    const engine::Vec2 pivot = container->pivot();
    // In a 200 x 200 container with pivot 0, a touch at local (150, 100) gives (0.75, 0.5), then
    // (0.25, 0) after centring and (0.5, 0) once doubled.
    engine::Vec2 d{size.x != 0 ? local.x / size.x : 0.0f, size.y != 0 ? local.y / size.y : 0.0f};
    if (pivot.x == 0 && size.x != 0) d.x -= 0.5f;
    if (pivot.y == 0 && size.y != 0) d.y -= 0.5f;
    if (const float length = d.Length(); length > 1) d = d / length;
    return d * 2.0f;
}

void VirtualJoystick::Follow(engine::Vec2 screenPoint) {
    direction = DirectionAt(screenPoint);
    Publish();
}

void VirtualJoystick::OnPointerUp(const engine::PointerEventData&) {
    direction = {};
    Publish();
}

void VirtualJoystick::Publish() {
    if (joystick) joystick->SetAnchoredPosition(direction * joystickVirtualDistance);
    PostNotification(this, DvMessageCenter::VB_JOYSTICK_RAW, DvPayload(direction));
}

}  // namespace vexor
