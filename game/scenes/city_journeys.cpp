#include "game/scenes/city_journeys.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {
constexpr const char* kJoystick = "Canvas/Hud/Joystick";
constexpr int kThumb = 7;  ///< The pointer the thumb on the joystick uses; taps use pointer 0.

/// Holds the thumb on the joystick pushed towards `direction` (each axis -1 to 1) for `seconds`, then lifts it.
void HoldJoystick(engine::Runtime& runtime, JourneyRunner& runner, engine::Vec2 direction, double seconds) {
    auto* events = runtime.FindService<engine::EventSystem>();
    auto* pad = engine::UIQuery::Find<engine::UIRect>(runtime, kJoystick);
    if (!runner.Expect(events && pad, "an on-screen joystick to hold")) return;
    const engine::ScreenRect area = pad->Screen();
    const engine::Vec2 centre = area.min + area.size * 0.5f;
    const engine::Vec2 push{direction.x * area.size.x * 0.4f, direction.y * area.size.y * 0.4f};
    events->PointerDown(kThumb, centre);
    events->PointerMove(kThumb, centre + push);
    runner.Advance(seconds);
    events->PointerUp(kThumb, centre + push);
}

std::string Hud(const engine::Runtime& runtime, const char* path) {
    return engine::UIQuery::Text(runtime, path).value_or("?");
}
}  // namespace

void PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner) {
    // The HUD hides while the intro drops the robot into the city, and comes back with the controls.
    if (!runner.WaitForShown("Canvas/Hud/Attack", false, 30)) return;
    runner.Note("the intro drops the robot into the city");
    if (!runner.WaitForShown("Canvas/Hud/Attack", true, 60)) return;
    runner.Tell("walks up the street with the joystick");
    HoldJoystick(runtime, runner, {0, 1}, 4);
    runner.Tell("turns right at the crossing");
    HoldJoystick(runtime, runner, {1, 0}, 3);
    runner.Tell("fights what comes with the attack button");
    for (int i = 0; i < 24 && runner.ok(); ++i) {
        runner.Press("Canvas/Hud/Attack");
        runner.Advance(0.5);
    }
    runner.Note("calories " + Hud(runtime, "Canvas/Hud/Scores/Score01") + ", enemies defeated " +
                Hud(runtime, "Canvas/Hud/Scores/Score02"));
    runner.Tell("pauses and quits to the main menu");
    runner.PressWhenReady("Canvas/PauseButton");
    runner.PressWhenReady("Canvas/PauseWindow/Window/Quit");
}

}  // namespace vexor
