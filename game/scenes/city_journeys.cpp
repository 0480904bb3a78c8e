#include "game/scenes/city_journeys.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {
constexpr const char* kJoystick = "Canvas/Hud/Joystick";
constexpr int kThumb = 7;          ///< The pointer the thumb on the joystick uses; taps use pointer 0.
constexpr double kLook = 0.25;     ///< How often the player looks again where to go.
constexpr float kStrikeRange = 3;  ///< Close enough to hit.
constexpr double kFightSeconds = 20;  ///< Then the robot leaves the fight to pick up milk.
constexpr const char* kCalories = "Canvas/Hud/Scores/Score01";
constexpr const char* kDefeated = "Canvas/Hud/Scores/Score02";

/// What the player sees of the city: where the robot is, the enemies about and the spots they come from.
struct CityView {
    const engine::Runtime& runtime;

    engine::GameObject* Robot() const {
        engine::GameObject* root = runtime.Find("World/Player");
        return root ? root->FindDescendantWithTag("Player") : nullptr;
    }
    /// The nearest active child of `container` to the robot.
    std::optional<engine::Vec3> Nearest(const char* container) const {
        engine::GameObject* robot = Robot();
        engine::GameObject* parent = runtime.Find(container);
        if (!robot || !parent) return std::nullopt;
        const engine::Vec3 at = robot->transform().position();
        std::optional<engine::Vec3> best;
        float bestDistance = std::numeric_limits<float>::max();
        for (engine::GameObject* child : parent->children()) {
            if (!child->activeInHierarchy()) continue;
            const float d = (child->transform().position() - at).Length();
            if (d < bestDistance) {
                bestDistance = d;
                best = child->transform().position();
            }
        }
        return best;
    }
    /// The nearest active object under "World/City" whose name starts with `prefix`.
    std::optional<engine::Vec3> NearestNamed(std::string_view prefix) const {
        engine::GameObject* robot = Robot();
        engine::GameObject* city = runtime.Find("World/City");
        if (!robot || !city) return std::nullopt;
        const engine::Vec3 at = robot->transform().position();
        std::optional<engine::Vec3> best;
        float bestDistance = std::numeric_limits<float>::max();
        for (engine::GameObject* child : city->children()) {
            if (!child->activeInHierarchy() || !child->name().starts_with(prefix)) continue;
            const float d = (child->transform().position() - at).Length();
            if (d < bestDistance) {
                bestDistance = d;
                best = child->transform().position();
            }
        }
        return best;
    }
    int ActiveEnemies() const {
        engine::GameObject* parent = runtime.Find("World/Enemies");
        int n = 0;
        if (parent)
            for (engine::GameObject* child : parent->children()) n += child->activeInHierarchy() ? 1 : 0;
        return n;
    }
    /// The joystick push that walks the robot towards `target` (the stick is relative to the camera), and the
    /// distance left.
    std::pair<engine::Vec2, float> Towards(engine::Vec3 target) const {
        engine::GameObject* robot = Robot();
        engine::GameObject* camera = runtime.Find("World/PlayerFreeLookCamera");
        if (!robot || !camera) return {{}, 0};
        engine::Vec3 to = target - robot->transform().position();
        to.y = 0;
        const float distance = to.Length();
        engine::Vec3 forward = camera->transform().forward();
        forward.y = 0;
        engine::Vec3 right = camera->transform().right();
        right.y = 0;
        engine::Vec2 stick{engine::Dot(to, right), engine::Dot(to, forward)};
        const float length = stick.Length();
        return {length > 1e-3f ? stick / length : engine::Vec2{}, distance};
    }
};

/// The thumb on the on-screen joystick.
class Thumb {
public:
    Thumb(engine::Runtime& runtime, JourneyRunner& runner) : runner_(runner) {
        events_ = runtime.FindService<engine::EventSystem>();
        if (auto* pad = engine::UIQuery::Find<engine::UIRect>(runtime, kJoystick)) area_ = pad->Screen();
        runner.Expect(events_ && area_.size.x > 0, "an on-screen joystick");
    }
    ~Thumb() { Lift(); }
    /// Pushes the stick towards `direction` (each axis -1 to 1), putting the thumb down first.
    void Push(engine::Vec2 direction) {
        if (!events_) return;
        const engine::Vec2 centre = area_.min + area_.size * 0.5f;
        if (!down_) events_->PointerDown(kThumb, centre);
        down_ = true;
        at_ = centre + engine::Vec2{direction.x * area_.size.x * 0.4f, direction.y * area_.size.y * 0.4f};
        events_->PointerMove(kThumb, at_);
    }
    void Lift() {
        if (events_ && down_) events_->PointerUp(kThumb, at_);
        down_ = false;
    }

private:
    JourneyRunner& runner_;
    engine::EventSystem* events_ = nullptr;
    engine::ScreenRect area_{};
    engine::Vec2 at_{};
    bool down_ = false;
};

bool GameOver(const engine::Runtime& runtime) {
    return engine::UIQuery::Text(runtime, "Canvas/InfoText/Text").value_or("") == "GAME OVER" &&
           engine::UIQuery::IsShown(runtime, "Canvas/InfoText");
}

/// Walks up to the nearest enemy and stays by it, or, with none about, on to an enemy spot not visited yet, until
/// the robot falls; answers whether it did within the time allowed.
bool LetTheRobotFall(engine::Runtime& runtime, JourneyRunner& runner, const CityView& view) {
    Thumb thumb(runtime, runner);
    std::vector<engine::Vec3> visited;
    for (double t = 0; t < 240 && runner.ok(); t += kLook) {
        if (GameOver(runtime)) return true;
        std::optional<engine::Vec3> target = view.Nearest("World/Enemies");
        if (!target) {
            engine::GameObject* spots = runtime.Find("World/Hotspots");
            engine::GameObject* robot = view.Robot();
            if (!spots || !robot) return false;
            float best = std::numeric_limits<float>::max();
            for (engine::GameObject* spot : spots->children()) {
                const engine::Vec3 at = spot->transform().position();
                bool seen = false;
                for (const engine::Vec3& v : visited) seen = seen || (v - at).Length() < 1;
                const float d = (at - robot->transform().position()).Length();
                if (!seen && d < best) {
                    best = d;
                    target = at;
                }
            }
            if (target && best < 4) visited.push_back(*target);
        }
        if (!target) return false;
        const auto [stick, distance] = view.Towards(*target);
        if (distance > 2)
            thumb.Push(stick);
        else
            thumb.Lift();
        runner.Advance(kLook);
    }
    return GameOver(runtime);
}

std::string Hud(const engine::Runtime& runtime, const char* path) {
    return engine::UIQuery::Text(runtime, path).value_or("?");
}
}  // namespace

void PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner, bool returnVisit) {
    // The HUD hides while the intro drops the robot into the city, and comes back with the controls.
    if (!returnVisit) {
        if (!runner.WaitForShown("Canvas/Hud/Attack", false, 30)) return;
        runner.Note("the intro drops the robot into the city");
    }
    if (!runner.WaitForShown("Canvas/Hud/Attack", true, 60)) return;
    const CityView view{runtime};
    // On a return visit the HUD stays up while the level drops the robot back in.
    if (!runner.WaitUntil([&] { return view.Robot() != nullptr && runtime.Find("World/PlayerFreeLookCamera"); },
                          "the robot in the city", 30))
        return;
    {
        Thumb thumb(runtime, runner);
        runner.Tell("walks with the joystick to the nearest enemy spot");
        for (double t = 0; t < 30 && runner.ok() && view.ActiveEnemies() == 0; t += kLook) {
            const auto spot = view.Nearest("World/Hotspots");
            if (!spot) break;
            thumb.Push(view.Towards(*spot).first);
            runner.Advance(kLook);
        }
        runner.Note(std::to_string(view.ActiveEnemies()) + " enemies come");
        runner.Tell("fights them: walks up to the nearest and strikes with the attack button");
        int strikes = 0;
        for (double t = 0; t < kFightSeconds && runner.ok() && view.ActiveEnemies() > 0; t += kLook) {
            const auto enemy = view.Nearest("World/Enemies");
            if (!enemy) break;
            const auto [stick, distance] = view.Towards(*enemy);
            if (distance > kStrikeRange) {
                thumb.Push(stick);
            } else {
                thumb.Lift();
                if (engine::UIQuery::Press(runtime, "Canvas/Hud/Attack")) ++strikes;
            }
            runner.Advance(kLook);
        }
        runner.Note(std::to_string(strikes) + " strikes");
        runner.Tell("walks to the nearest milk pack and picks it up");
        const std::string before = Hud(runtime, kCalories);
        for (double t = 0; t < 30 && runner.ok() && Hud(runtime, kCalories) == before; t += kLook) {
            const auto milk = view.NearestNamed("Milk");
            if (!milk) break;
            thumb.Push(view.Towards(*milk).first);
            runner.Advance(kLook);
        }
        thumb.Lift();
        runner.Expect(Hud(runtime, kCalories) != before, "the milk pack to add calories");
    }
    runner.Note("calories " + Hud(runtime, kCalories) + ", enemies defeated " + Hud(runtime, kDefeated));
    runner.Tell("walks among the enemies without striking and lets them bring the robot down");
    if (!LetTheRobotFall(runtime, runner, view)) {
        runner.Note("the robot still stands: pauses and quits to the main menu");
        runner.PressWhenReady("Canvas/PauseButton");
        runner.PressWhenReady("Canvas/PauseWindow/Window/Quit");
        return;
    }
    // The final result, then the score send's dialog (the run's score goes to the server), then the way out.
    runner.WaitForShown("Canvas/ResultPanel/FinalResult", true, 10);
    runner.Note("final result: score " + Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Score") + ", boss " +
                Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Boss") + ", " +
                Hud(runtime, "Canvas/ResultPanel/FinalResult/Level"));
    runner.WaitForShown("Canvas/MainMenuButton", true, 10);
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 10)) runner.AnswerWindow(0);
    runner.PressWhenReady("Canvas/MainMenuButton");
}

}  // namespace vexor
