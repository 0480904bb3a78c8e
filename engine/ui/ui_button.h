#pragma once

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace engine {

/// A push button. Click listeners are bound at run time through `onClick` (`AddListener` answers the id that
/// `RemoveListener` takes).
class UIButton : public UISelectable {
public:
    UIEvent<> onClick;

    /// A player's press: runs the click listeners only when the button takes user input (see `UISelectable`),
    /// and answers whether it did.
    bool Press();
};

}  // namespace engine
