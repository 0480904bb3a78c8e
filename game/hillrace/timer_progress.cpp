/*
 * Counts the race's elapsed time and writes it to a label. Notifications only flip two flags;
 * Update alone advances startTime, by the frame's delta, while timerIsRunning is set. Observing
 * follows enable and disable, so a disabled timer misses both notifications.
 */
#include "game/hillrace/timer_progress.h"

#include <utility>

#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/hillrace/hill_race_rules.h"

namespace vexor {

void TimerProgress::Observe(bool add) {
    TimerProgress* self = this;
    auto& bus = DvNotificationCenter::instance();
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&TimerProgress::OnRacingStart>(self), DvMessageCenter::RACING_START},
        {DvHandler::Of<&TimerProgress::OnRacingResult>(self), DvMessageCenter::RACING_RESULT},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void TimerProgress::OnEnable() {
    Observe(true);
}
void TimerProgress::OnDisable() {
    Observe(false);
}
void TimerProgress::Start() {
    Show();
}

// The label is rewritten each frame, whether the clock is running or not.
void TimerProgress::Update() {
    if (timerIsRunning) startTime += runtime().time().deltaTime;
    Show();
}

void TimerProgress::Show() {
    if (timeText) timeText->SetText(HillTimerText(startTime));
}

void TimerProgress::OnRacingStart(DvSender, const DvPayload&) {
    // A car still posting its start after the result does not restart the clock.
    if (!stopped) timerIsRunning = true;
}

// stopped is not cleared again here, which makes the first result final: later RACING_START posts
// no longer set timerIsRunning.
void TimerProgress::OnRacingResult(DvSender, const DvPayload&) {
    timerIsRunning = false;
    stopped = true;
}

}  // namespace vexor
