/*
 * Keeps the race clock and shows it as text. SetTime, reached through a static event, chooses the
 * limit and whether the clock is finite; Update then counts down, and the HUD reads the manager
 * every frame.
 */
#include "game/racing/time_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"

namespace vexor {

void TimeManager::Awake() {
    // The clock has no limit until SetTime says otherwise.
    IsFinite = false;
    TimeRemaining = TotalTime;
}

void TimeManager::OnEnable() {
    OnSetTime.Add(this, [this](float time, bool isFinite, GameMode mode) { SetTime(time, isFinite, mode); });
    OnAdjustTime.Add(this, [this](float delta) { AdjustTime(delta); });
}

void TimeManager::OnDisable() {
    OnSetTime.Remove(this);
    OnAdjustTime.Remove(this);
}

void TimeManager::SetTime(float time, bool isFinite, GameMode) {
    IsFinite = isFinite;
    TotalTime = time;
    TimeRemaining = time;
}

void TimeManager::Update() {
    // Time runs only in a started race with a finite clock that is not yet over.
    if (!raceStarted || !IsFinite || IsOver) return;
    TimeRemaining -= runtime().time().deltaTime;
    if (TimeRemaining <= 0) {
        // Clamped so that the HUD never shows a negative time.
        TimeRemaining = 0;
        IsOver = true;
    }
}

std::string TimerHUDManager::Format(float seconds) {
    // Rounds up, so 59.2 seconds reads "1:00" and "0:00" appears only when no time is left.
    const int s = static_cast<int>(std::ceil(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

void TimerHUDManager::Start() {
    if (timeManager && timeManager->IsFinite && timerText) timerText->SetText("");
}

void TimerHUDManager::Update() {
    if (!timerText || !timeManager) return;
    if (!timeManager->IsFinite) {
        timerText->gameObject().SetActive(false);
        return;
    }
    timerText->gameObject().SetActive(true);
    timerText->SetText(Format(timeManager->TimeRemaining));
}

}  // namespace vexor
