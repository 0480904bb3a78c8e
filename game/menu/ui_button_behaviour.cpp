/*
 * Turns button clicks into notifications named after the button's kind. Start binds the click to
 * OnClick, which asks NotificationName for the name, built from ToString, and posts it with the
 * parameter. An empty name is the sign of an unknown kind all along that path.
 */
#include "game/menu/ui_button_behaviour.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

std::string_view ToString(UIButtonID id) {
    switch (id) {
        case UIButtonID::NONE:
            return "NONE";
        case UIButtonID::BACK_BUTTON:
            return "BACK_BUTTON";
        case UIButtonID::CHANGE_SCENE:
            return "CHANGE_SCENE";
        case UIButtonID::MAINMENU_CHPANEL:
            return "MAINMENU_CHPANEL";
        case UIButtonID::SETTING_BGM_VALUE:
            return "SETTING_BGM_VALUE";
        case UIButtonID::SETTING_SFX_VALUE:
            return "SETTING_SFX_VALUE";
        case UIButtonID::GAMEPARAM_SELECT:
            return "GAMEPARAM_SELECT";
        case UIButtonID::GAMESTATE_CHANGE:
            return "GAMESTATE_CHANGE";
        case UIButtonID::PAUSE_BUTTON:
            return "PAUSE_BUTTON";
        case UIButtonID::INFOWINDOW_BUTTON:
            return "INFOWINDOW_BUTTON";
        case UIButtonID::MINI_MAP:
            return "MINI_MAP";
    }
    // Reached only by a value cast from outside the enumeration, such as 11.
    return {};
}

DvName UIButtonBehaviour::NotificationName(UIButtonID id) {
    // This kind must be picked out before the general rule, which would give
    // UIBUTTON_INFOWINDOW_BUTTON instead.
    if (id == UIButtonID::INFOWINDOW_BUTTON) return DvMessageCenter::UIBUTTON_INFOWINDOW_RESPONSE;
    const std::string_view name = ToString(id);
    if (name.empty()) return {};
    // BACK_BUTTON gives UIBUTTON_BACK_BUTTON; NONE has a name too, so it gives UIBUTTON_NONE and
    // is posted like the others.
    return DvName("UIBUTTON_" + std::string(name));
}

void UIButtonBehaviour::Start() {
    if (!button) button = gameObject().GetComponent<engine::UIButton>();
    if (!button) {
        runtime().log().Warning("UIButtonBehaviour on " + gameObject().Path() + " has no button to bind");
        return;
    }
    // The handler captures this, so the binding must not outlive the component; click_ is a member
    // for that reason.
    click_.Bind(button, button->onClick, std::function<void()>([this] { OnClick(); }));
}

void UIButtonBehaviour::OnClick() {
    const DvName name = NotificationName(buttonID);
    if (name.IsEmpty()) {
        runtime().log().Error("UIButtonBehaviour on " + gameObject().Path() + ": unknown button id " +
                              std::to_string(static_cast<int>(buttonID)));
        return;
    }
    PostNotification(this, name, DvPayload(static_cast<std::int32_t>(parameter)));
}

}  // namespace vexor
