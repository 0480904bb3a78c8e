#pragma once

#include "engine/core/component.h"
#include "game/menu/control_binding.h"

namespace engine {
class GameObject;
class UIToggle;
}  // namespace engine

namespace vexor {

/// A switch that shows or hides `objectToToggle` (and shows `mainScenekart`, when set, only while the object is
/// hidden), then clears the UI's current selection when `resetSelectionAfterClick`. While enabled it follows
/// `toggle` (its own object's toggle when null). Each frame while the object is shown, the "Cancel" input (the back
/// key) switches it off again, toggle included.
class ToggleButton : public engine::Component {
public:
    static constexpr const char* kCancelButton = "Cancel";

    engine::GameObject* objectToToggle = nullptr;
    engine::GameObject* mainScenekart = nullptr;
    bool resetSelectionAfterClick = true;
    engine::UIToggle* toggle = nullptr;

    void Toggle(bool state);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    ControlBinding binding_;
};

}  // namespace vexor
