#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "game/menu/control_binding.h"

namespace engine {
class UIButton;
}

namespace vexor {

/// The on-screen game buttons; the input relay turns a press into "VB_INPUT_MNGR_" + the member name.
enum class VirtualButtonID { NONE = 0, BUTTON_01 = 1, BUTTON_02 = 2, BUTTON_03 = 3, BUTTON_04 = 4 };

/// The member name ("BUTTON_01" ...); empty for a value outside the enumeration.
std::string_view ToString(VirtualButtonID id);

/// A game button: when its scene starts it binds the click of `button` (its own object's button when null), which
/// then posts VB_SEND_ID with the name of `buttonID`, itself as sender.
class VirtualButtonBehaviour : public engine::Component {
public:
    // Configured.
    VirtualButtonID buttonID = VirtualButtonID::NONE;
    engine::UIButton* button = nullptr;

    /// What a click does; also callable from code.
    void SendButtonID();

protected:
    void Start() override;
    /// Binds `target`'s click to `SendButtonID`; logs when there is no button.
    void BindClick(engine::UIButton* target);

private:
    ControlBinding click_;
};

}  // namespace vexor
