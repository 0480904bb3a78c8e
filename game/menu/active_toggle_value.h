#pragma once

#include "engine/core/component.h"
#include "game/menu/control_binding.h"

namespace engine {
class UIToggle;
}

namespace vexor {

/// A tab toggle: switched on, it posts UIBUTTON_TOGGLE_CHANGED with `panelValue`. While enabled it listens to
/// `toggle` (its own object's toggle when null).
class ActiveToggleValue : public engine::Component {
public:
    int panelValue = 0;
    engine::UIToggle* toggle = nullptr;

    void OnActive(bool state);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ControlBinding binding_;
};

}  // namespace vexor
