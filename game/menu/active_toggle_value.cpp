/*
 * Forwards a toggle's switch-on as a notification, through a listener that `binding_` holds from
 * enable to disable.
 */
#include "game/menu/active_toggle_value.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_toggle.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void ActiveToggleValue::OnEnable() {
    if (!toggle) toggle = gameObject().GetComponent<engine::UIToggle>();
    if (toggle)
        binding_.Bind(toggle, toggle->onValueChanged, std::function<void(bool)>([this](bool on) { OnActive(on); }));
}

void ActiveToggleValue::OnDisable() {
    binding_.Unbind();
}

void ActiveToggleValue::OnActive(bool state) {
    // Switching off posts nothing, so going from one tab to another announces just the tab
    // switched on.
    if (state)
        PostNotification(this, DvMessageCenter::UIBUTTON_TOGGLE_CHANGED,
                         DvPayload(static_cast<std::int32_t>(panelValue)));
}

}  // namespace vexor
