/*
 * Turns on-screen pedals into the horizontal axis. Pointer events only flip held; HillPedalInput,
 * registered as the axis source while enabled, adds up the pedals when asked.
 */
#include "game/hillrace/hill_pedals.h"

#include <algorithm>

#include "engine/core/runtime.h"

namespace vexor {

void HillPedal::OnPointerDown(const engine::PointerEventData&) {
    held = true;
}
void HillPedal::OnPointerUp(const engine::PointerEventData&) {
    held = false;
}
void HillPedal::OnDisable() {
    // A pedal disabled under a finger could otherwise come back still held.
    held = false;
}

float HillPedalInput::GetAxis(std::string_view axisName) {
    if (axisName != "Horizontal") return 0;
    float sum = 0;
    for (const HillPedal* pedal : pedals)
        if (pedal && pedal->held && pedal->isActiveAndEnabled()) sum += pedal->value;
    // Gas 1 with brake -1 gives 0; two pedals of 1 sum to 2 and read 1.
    return std::clamp(sum, -1.0f, 1.0f);
}

void HillPedalInput::OnEnable() {
    if (auto* axes = runtime().FindService<engine::VirtualAxes>()) axes->SetSource(this);
}

void HillPedalInput::OnDisable() {
    if (auto* axes = runtime().FindService<engine::VirtualAxes>()) axes->ClearSource(this);
}

}  // namespace vexor
