/*
 * Keeps a panel, its counterpart and a UI toggle in step. The toggle's value reaches Toggle
 * through the binding held between OnEnable and OnDisable, while Update handles the cancel input
 * by calling Toggle directly.
 */
#include "game/menu/toggle_button.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/input_buttons.h"
#include "engine/ui/ui_toggle.h"

namespace vexor {

void ToggleButton::OnEnable() {
    if (!toggle) toggle = gameObject().GetComponent<engine::UIToggle>();
    if (toggle)
        binding_.Bind(toggle, toggle->onValueChanged, std::function<void(bool)>([this](bool on) { Toggle(on); }));
}

void ToggleButton::OnDisable() {
    binding_.Unbind();
}

void ToggleButton::Toggle(bool state) {
    if (objectToToggle) objectToToggle->SetActive(state);
    if (mainScenekart) mainScenekart->SetActive(!state);
    if (resetSelectionAfterClick)
        if (auto* events = runtime().FindService<engine::EventSystem>()) events->SetSelectedGameObject(nullptr);
}

void ToggleButton::Update() {
    if (!objectToToggle || !objectToToggle->activeSelf()) return;
    const auto* buttons = runtime().FindService<engine::InputButtons>();
    if (!buttons || !buttons->GetButtonDown(kCancelButton)) return;
    // The silent setter keeps onValueChanged from running Toggle as well; the call below does the
    // work once, with or without a toggle.
    if (toggle) toggle->SetIsOnWithoutNotify(false);
    Toggle(false);
}

}  // namespace vexor
