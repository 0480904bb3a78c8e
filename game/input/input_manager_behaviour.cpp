/*
 * Stores the last stick direction and reposts it from Update, and turns button ids into named
 * notifications. The joystick handler only writes joystickAxisData and Update does the sending, so
 * several stick messages between two updates result in one post with the latest value.
 */
#include "game/input/input_manager_behaviour.h"

#include <string>

#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void InputManagerBehaviour::OnEnable() {
    AddObserver(this, DvHandler::Of<&InputManagerBehaviour::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    AddObserver(this, DvHandler::Of<&InputManagerBehaviour::OnButton>(this), DvMessageCenter::VB_SEND_ID);
}

void InputManagerBehaviour::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&InputManagerBehaviour::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    RemoveObserver(this, DvHandler::Of<&InputManagerBehaviour::OnButton>(this), DvMessageCenter::VB_SEND_ID);
}

void InputManagerBehaviour::Update() {
    PostNotification(this, DvMessageCenter::VB_INPUT_MNGR_RAW_AXIS, DvPayload(joystickAxisData));
}

void InputManagerBehaviour::OnJoystick(DvSender, const DvPayload& e) {
    const auto* direction = e.TryGet<engine::Vec2>();
    if (!direction) {
        runtime().log().Warning("VB_JOYSTICK_RAW without a direction; ignored");
        return;
    }
    joystickAxisData = *direction;
}

void InputManagerBehaviour::OnButton(DvSender, const DvPayload& e) {
    const auto* name = e.TryGet<std::string>();
    if (!name || name->empty()) {
        runtime().log().Warning("VB_SEND_ID without a button name; ignored");
        return;
    }
    // For "BUTTON_01" the notification is named VB_INPUT_MNGR_BUTTON_01. No payload is passed, so
    // listeners tell buttons apart by the name alone.
    PostNotification(this, "VB_INPUT_MNGR_" + *name);
}

}  // namespace vexor
