#pragma once

#include <vector>

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace engine {

class UIToggleGroup;

/// An on/off switch, optionally one of a `UIToggleGroup`.
///
/// `onValueChanged` runs with the new state whenever it really changes, also for a toggle that its group turns off.
/// In a group, at most one toggle is on: turning one on turns the others off (they are notified after it). Unless
/// the group `allowSwitchOff`, the toggle that is on cannot be turned off, by the player or by code; turning on
/// another one is the way to move the choice.
class UIToggle : public UISelectable {
public:
    ~UIToggle() override;

    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    /// A player's tap: flips the toggle when it takes user input; answers whether the tap was taken (a tap on the
    /// group's one lit toggle is taken and changes nothing).
    bool Press();

    UIToggleGroup* group() const { return group_; }
    /// Joins `group` (null: leaves its group). Joining while on turns the group's other toggles off.
    void SetGroup(UIToggleGroup* group);

private:
    friend class UIToggleGroup;
    void Set(bool on, bool notify);
    void TurnOthersOff(bool notify);

    bool isOn_ = false;
    UIToggleGroup* group_ = nullptr;
};

/// Keeps at most one of its toggles on. Toggles join it with `UIToggle::SetGroup`; either side may be destroyed
/// first.
class UIToggleGroup : public Component {
public:
    ~UIToggleGroup() override;

    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

    const std::vector<UIToggle*>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    /// The toggle that is on, or null.
    UIToggle* ActiveToggle() const;
    /// Turns every toggle off (notifying), even when switching off is not allowed.
    void SetAllTogglesOff();

private:
    friend class UIToggle;
    void Add(UIToggle& toggle);
    void Remove(UIToggle& toggle);

    bool allowSwitchOff_ = false;
    std::vector<UIToggle*> toggles_;
};

}  // namespace engine
