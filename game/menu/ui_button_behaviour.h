#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "game/core/dv_name.h"
#include "game/menu/control_binding.h"

namespace engine {
class UIButton;
}

namespace vexor {

/// What a menu button does when clicked: each kind posts "UIBUTTON_" + its member name, except
/// `INFOWINDOW_BUTTON`, which posts UIBUTTON_INFOWINDOW_RESPONSE.
enum class UIButtonID {
    NONE = 0,
    BACK_BUTTON = 1,
    CHANGE_SCENE = 2,
    MAINMENU_CHPANEL = 3,
    SETTING_BGM_VALUE = 4,
    SETTING_SFX_VALUE = 5,
    GAMEPARAM_SELECT = 6,
    GAMESTATE_CHANGE = 7,
    PAUSE_BUTTON = 8,
    INFOWINDOW_BUTTON = 9,
    MINI_MAP = 10,
};

/// The member name ("BACK_BUTTON" ...); empty for a value outside the enumeration.
std::string_view ToString(UIButtonID id);

/// The generic menu button: when its scene starts it binds the click of `button` (its own object's button when
/// null), which then posts the kind's notification with `parameter` as an integer, itself as sender. A value
/// outside the enumeration posts nothing and is logged.
class UIButtonBehaviour : public engine::Component {
public:
    // Configured.
    UIButtonID buttonID = UIButtonID::NONE;
    int parameter = 0;
    engine::UIButton* button = nullptr;

    /// The notification a click of kind `id` posts (empty for a value outside the enumeration).
    static DvName NotificationName(UIButtonID id);
    /// What a click does; also callable from code.
    void OnClick();

protected:
    void Start() override;

private:
    ControlBinding click_;
};

}  // namespace vexor
