/*
 * Compares each panel's own active flag with the wanted one, so selecting the current panel again
 * makes no SetActive call; null entries are skipped and an empty list gives no warning.
 */
#include "game/menu/main_ui_controller.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace vexor {

void MainUIController::SetActivePanel(int index) {
    if (!panels.empty() && (index < 0 || index >= static_cast<int>(panels.size())))
        runtime().log().Warning(gameObject().Path() + ": no panel " + std::to_string(index));
    for (std::size_t i = 0; i < panels.size(); ++i) {
        engine::GameObject* panel = panels[i];
        const bool show = static_cast<int>(i) == index;
        if (panel && panel->activeSelf() != show) panel->SetActive(show);
    }
}

}  // namespace vexor
