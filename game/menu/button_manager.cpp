/*
 * Pausing and resuming each have an immediate half and a delayed half run as a routine. Both
 * routines share one name, so stopping that name cancels whichever is waiting.
 */
#include "game/menu/button_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"

namespace vexor {
namespace {
constexpr const char* kPauseRoutine = "PausePanel";
}

void ButtonManager::OnEnable() {
    if (pauseButton)
        pauseBinding_.Bind(pauseButton, pauseButton->onClick, std::function<void()>([this] { ShowPause(); }));
    if (resumeButton)
        resumeBinding_.Bind(resumeButton, resumeButton->onClick, std::function<void()>([this] { HidePause(); }));
}

void ButtonManager::OnDisable() {
    pauseBinding_.Unbind();
    resumeBinding_.Unbind();
}

void ButtonManager::ShowPause() {
    StopRoutine(kPauseRoutine);
    if (PanelPause) PanelPause->SetActive(true);
    StartRoutine(ShowRoutine(), kPauseRoutine);
}

void ButtonManager::HidePause() {
    StopRoutine(kPauseRoutine);
    // Must come before the wait in `HideRoutine`: that wait counts game time and would not end at
    // time scale 0.
    runtime().time().timeScale = 1;
    StartRoutine(HideRoutine(), kPauseRoutine);
}

engine::Routine ButtonManager::ShowRoutine() {
    co_await engine::WaitForSeconds(kPanelDelay);
    // Not reached if resume is pressed within the delay, say 0.1 s after pause.
    runtime().time().timeScale = 0;
}

engine::Routine ButtonManager::HideRoutine() {
    co_await engine::WaitForSeconds(kPanelDelay);
    if (PanelPause) PanelPause->SetActive(false);
}

}  // namespace vexor
