#include "game/scenes/twod_journeys.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_master.h"
#include "game/glider/glider_session_behaviour.h"
#include "game/hillrace/hill_race_rules.h"
#include "game/hillrace/score_manager.h"
#include "game/progress/player_data.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {

/// The finger the journeys hold down with, apart from the one the runner's presses use.
constexpr int kFinger = 5;
/// Where the glider is flown with a held finger: low on the screen, clear of every button.
constexpr engine::Vec2 kFlyTouch{640, 140};

/// The centre on the screen of the UI element at `path`; none when it is not there.
std::optional<engine::Vec2> CentreOf(const engine::Runtime& runtime, std::string_view path) {
    const auto* rect = engine::UIQuery::Find<engine::UIRect>(runtime, path);
    if (!rect) return std::nullopt;
    const engine::ScreenRect screen = rect->Screen();
    return screen.min + screen.size * 0.5f;
}

int HillStarKept() {
    const GameMaster* master = GameMaster::instance;
    return master && master->playerData ? master->playerData->MapSetMiniGameStar(kHillMapSlot) : 0;
}

/// The height the glider should make for: the middle of the next gap between pillars ahead of `x`, or of the
/// band it flies in when none is ahead.
float NextGapCentre(const engine::Runtime& runtime, float x) {
    float nearest = std::numeric_limits<float>::max();
    float low = -3.6f, high = 3.6f;
    for (const char* name : {"Stretch0", "Stretch1"}) {
        const engine::GameObject* stretch = runtime.Find(name);
        if (!stretch) continue;
        for (const engine::GameObject* child : stretch->children()) {
            if (!child->CompareTag("Obstacles")) continue;
            const engine::Vec3 at = child->transform().position();
            const engine::Vec3 size = child->transform().lossyScale();
            // Still ahead of the glider's tail.
            if (at.x + size.x / 2 < x - 0.6f) continue;
            if (at.x < nearest - 0.01f) {
                nearest = at.x;
                low = -3.6f;
                high = 3.6f;
            } else if (at.x > nearest + 0.01f) {
                continue;
            }
            if (at.y < 0)
                low = std::max(low, at.y + size.y / 2);
            else
                high = std::min(high, at.y - size.y / 2);
        }
    }
    return (low + high) / 2;
}

/// Flies for `seconds` (or until the flight ends), holding the screen while the glider is below the next gap's
/// middle; then lets go for good and waits for the crash.
void Fly(engine::Runtime& runtime, JourneyRunner& runner, double seconds) {
    auto* events = runtime.FindService<engine::EventSystem>();
    const engine::GameObject* glider = runtime.Find("Glider");
    if (!runner.Expect(events && glider, "a glider to fly and a screen to touch")) return;
    bool holding = false;
    const double until = runner.elapsed() + seconds;
    runner.WaitUntil(
        [&] {
            if (engine::UIQuery::IsShown(runtime, "Canvas/ResultPanel/Panel") || runner.elapsed() >= until) return true;
            const engine::Vec3 at = glider->transform().position();
            const bool climb = at.y < NextGapCentre(runtime, at.x);
            if (climb && !holding) events->PointerDown(kFinger, kFlyTouch);
            if (!climb && holding) events->PointerUp(kFinger, kFlyTouch);
            holding = climb;
            return false;
        },
        "the flight", seconds + 1);
    if (holding) events->PointerUp(kFinger, kFlyTouch);
    runner.Tell("lets go of the screen and sinks");
    runner.WaitForShown("Canvas/ResultPanel/Panel/Retry", true, 30);
}

int BestDistance(const engine::Runtime& runtime) {
    const auto* prefs = runtime.FindService<engine::Prefs>();
    return prefs ? prefs->GetInt(GliderSessionBehaviour::kBestDistanceKey, 0) : 0;
}

}  // namespace

void PlayHillRace(engine::Runtime& runtime, JourneyRunner& runner) {
    auto* events = runtime.FindService<engine::EventSystem>();
    if (!runner.Expect(events != nullptr, "the runtime to take touches")) return;
    // A robot without a car form drives a car of the choice the scene offers first.
    runner.WaitUntil(
        [&] {
            const auto* manager = runtime.FindObjectOfType<ScoreManager>();
            return (manager && manager->car) || engine::UIQuery::IsShown(runtime, "Canvas/CarPanel/Play");
        },
        "the car on the course or the car choice", 30);
    if (engine::UIQuery::IsShown(runtime, "Canvas/CarPanel/Play")) {
        runner.Choose("Canvas/CarPanel/Play", "the car the panel offers");
        runner.WaitUntil([&] { return !engine::UIQuery::IsShown(runtime, "Canvas/CarPanel"); }, "the car choice", 10);
    }
    const int keptBefore = HillStarKept();
    const auto gas = CentreOf(runtime, "Canvas/HUD/Gas");
    if (!runner.Expect(gas.has_value(), "a gas pedal on the screen")) return;
    runner.Advance(1.0);  // the car settles on its wheels
    runner.Tell("holds the gas pedal down");
    events->PointerDown(kFinger, *gas);
    runner.WaitForShown("Canvas/ResultPanel/Panel", true, 180);
    events->PointerUp(kFinger, *gas);
    if (!runner.ok()) return;
    const auto* manager = runtime.FindObjectOfType<ScoreManager>();
    runner.Expect(runner.Shows("EXCELLENT"), "the car to reach the finish");
    runner.Note("hill race: " + std::to_string(manager->starCount) + " stars, " + std::to_string(manager->calorie) +
                " calories, score " + std::to_string(manager->totalScore) + ", experience " +
                std::to_string(manager->expGained));
    runner.Expect(HillStarKept() == std::max(keptBefore, manager->starCount),
                  "the best star count kept as the third map's mini-game star");
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 30)) runner.AnswerWindow(0);
    runner.PressWhenReady("Canvas/EndGroup/End", 10);
}

void FlyGlider(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.PressWhenReady("Canvas/StartPanel/Card/Start");
    runner.Tell("flies through the gaps: holds the screen to climb, lets go to sink");
    Fly(runtime, runner, 14);
    const auto* session = runtime.FindObjectOfType<GliderSessionBehaviour>();
    if (!runner.ok() || !runner.Expect(session != nullptr, "the glider's flow")) return;
    const int first = static_cast<int>(session->distance);
    runner.Note("glider: flew " + std::to_string(first) + " m, picked " + std::to_string(session->itemsPicked) +
                " items");
    runner.Expect(session->itemsPicked > 0, "items picked on the way");
    runner.Expect(BestDistance(runtime) >= first, "the best distance kept");

    runner.PressWhenReady("Canvas/ResultPanel/Panel/Retry");
    runner.Tell("flies a shorter flight");
    Fly(runtime, runner, 4);
    if (!runner.ok()) return;
    runner.Note("glider: flew " + std::to_string(static_cast<int>(session->distance)) + " m, best " +
                std::to_string(BestDistance(runtime)) + " m");
    runner.Expect(BestDistance(runtime) >= first && runner.Shows("Terbaik: " + std::to_string(BestDistance(runtime))),
                  "the best distance to stay");
    runner.PressWhenReady("Canvas/ResultPanel/Panel/Back");
    runner.WaitForScene("MainMenu_Scene", 120);
}

}  // namespace vexor
