/*
 * Raises the click event for a press, if the button is interactable.
 */
#include "engine/ui/ui_button.h"

namespace engine {

bool UIButton::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
