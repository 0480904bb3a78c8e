/*
 * Sends a game button's member name as a text payload when it is clicked. Start hands the
 * configured button to BindClick, which ties its click to SendButtonID; the notification is the
 * same for each button, so receivers tell them apart by the payload.
 */
#include "game/menu/virtual_button_behaviour.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

std::string_view ToString(VirtualButtonID id) {
    switch (id) {
        case VirtualButtonID::NONE:
            return "NONE";
        case VirtualButtonID::BUTTON_01:
            return "BUTTON_01";
        case VirtualButtonID::BUTTON_02:
            return "BUTTON_02";
        case VirtualButtonID::BUTTON_03:
            return "BUTTON_03";
        case VirtualButtonID::BUTTON_04:
            return "BUTTON_04";
    }
    return {};
}

void VirtualButtonBehaviour::Start() {
    BindClick(button);
}

void VirtualButtonBehaviour::BindClick(engine::UIButton* target) {
    // The fallback fills only the local pointer; the button field stays null when it was not
    // configured.
    if (!target) target = gameObject().GetComponent<engine::UIButton>();
    if (!target) {
        runtime().log().Warning(gameObject().Path() + ": game button without a button to bind");
        return;
    }
    click_.Bind(target, target->onClick, std::function<void()>([this] { SendButtonID(); }));
}

void VirtualButtonBehaviour::SendButtonID() {
    const std::string_view name = ToString(buttonID);
    if (name.empty()) {
        runtime().log().Error(gameObject().Path() + ": unknown game button id " +
                              std::to_string(static_cast<int>(buttonID)));
        return;
    }
    // NONE has a name as well, so a button left at the default sends "NONE".
    PostNotification(this, DvMessageCenter::VB_SEND_ID, DvPayload(std::string(name)));
}

}  // namespace vexor
