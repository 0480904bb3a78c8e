#pragma once

#include "engine/core/component.h"

namespace engine {

class CanvasGroup;

/// Why a control takes no user input; `None` when it does.
enum class UIBlock {
    None,
    Hidden,           ///< its object is not active in the hierarchy (or is destroyed)
    Disabled,         ///< the component itself is disabled
    NotInteractable,  ///< its own `interactable` flag is off
    GroupBlocked,     ///< a canvas group on it or above it is not interactable or lets the pointer through
};

const char* ToString(UIBlock block);

/// Base of the controls a player operates (button, slider, toggle, input field): the interactable flag and the
/// one rule that decides whether user input reaches the control. Changes made from code (setting a value,
/// `Invoke` of an event) are not subject to it.
class UISelectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    /// The first reason, in the order of `UIBlock`, that keeps user input from this control.
    UIBlock Blocker() const;
    /// Takes user input now: active in the hierarchy, enabled, interactable, no blocking canvas group.
    bool IsInteractable() const { return Blocker() == UIBlock::None; }
    /// The canvas group that blocks this control, or null.
    const CanvasGroup* BlockingGroup() const;

private:
    bool interactable_ = true;
};

}  // namespace engine
