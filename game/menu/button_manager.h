#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/menu/control_binding.h"

namespace engine {
class GameObject;
class UIButton;
}  // namespace engine

namespace vexor {

/// The pause buttons of a game screen.
///
/// - `ShowPause`: shows `PanelPause`, waits 0.3 s of game time, then stops game time (time scale 0).
/// - `HidePause`: restores game time (time scale 1), waits 0.3 s, then hides the panel.
/// Each cancels the other's pending half, so a quick show-then-hide never leaves the game stopped behind a hidden
/// panel. The pause and resume buttons are bound to them while enabled; the gas and brake buttons have no handlers
/// here (the race controls read them).
class ButtonManager : public engine::Component {
public:
    static constexpr float kPanelDelay = 0.3f;

    // Configured.
    engine::UIButton* gasButton = nullptr;
    engine::UIButton* brakeButton = nullptr;
    engine::UIButton* pauseButton = nullptr;
    engine::UIButton* resumeButton = nullptr;
    engine::GameObject* PanelPause = nullptr;

    void ShowPause();
    void HidePause();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ShowRoutine();
    engine::Routine HideRoutine();

    ControlBinding pauseBinding_;
    ControlBinding resumeBinding_;
};

}  // namespace vexor
