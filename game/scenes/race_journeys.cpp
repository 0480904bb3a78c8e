#include "game/scenes/race_journeys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_master.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/game_recorder_racing.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {

constexpr const char* kStick = "Canvas/HUD/Steer";
constexpr const char* kGas = "Canvas/HUD/Gas";
constexpr const char* kBrake = "Canvas/HUD/Brake";
constexpr const char* kEnd = "Canvas/Result/EndGroup/End";
constexpr int kStickPointer = 1;
constexpr int kGasPointer = 2;
constexpr int kBrakePointer = 3;
/// The bot's longest race before it gives up.
constexpr double kMaxRaceSeconds = 400;

struct Progress {
    int lv = 0, exp = 0, miniGameStar = 0;
    bool unlocked = false;
};

Progress Read() {
    Progress p;
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return p;
    const PlayerData& data = *master->playerData;
    if (const PlayerVexorData* robot = data.kivetsDatas.Find(master->selectedCID)) {
        p.lv = robot->lv;
        p.exp = robot->exp;
        p.unlocked = robot->unlocked;
    }
    p.miniGameStar = data.MapSetMiniGameStar(0);
    return p;
}

engine::Vec2 Centre(engine::Runtime& runtime, const char* path) {
    const auto* rect = engine::UIQuery::Find<engine::UIRect>(runtime, path);
    if (!rect) return {};
    const engine::ScreenRect screen = rect->Screen();
    return screen.min + screen.size * 0.5f;
}

/// The player's hands on the race's controls: the stick, the gas pedal and the brake pedal ("REM"), each a pointer
/// of its own. The bot drives only through these.
class RaceControls {
public:
    RaceControls(engine::Runtime& runtime, engine::EventSystem& events) : events_(events) {
        stick_ = Centre(runtime, kStick);
        gasAt_ = Centre(runtime, kGas);
        brakeAt_ = Centre(runtime, kBrake);
        const auto* rect = engine::UIQuery::Find<engine::UIRect>(runtime, kStick);
        halfWidth_ = rect ? rect->Screen().size.x * 0.5f : 0;
        // A thumb on the gas, the other on the stick.
        Gas(true);
        events_.PointerDown(kStickPointer, stick_);
    }
    ~RaceControls() {
        events_.PointerUp(kStickPointer, stick_);
        Gas(false);
        Brake(false);
    }
    RaceControls(const RaceControls&) = delete;
    RaceControls& operator=(const RaceControls&) = delete;

    /// Pushes the stick sideways, −1 full left to 1 full right.
    void Steer(float amount) {
        events_.PointerMove(kStickPointer, stick_ + engine::Vec2{std::clamp(amount, -1.0f, 1.0f) * halfWidth_, 0});
    }
    void Gas(bool down) { Pedal(gas_, down, kGasPointer, gasAt_); }
    void Brake(bool down) { Pedal(brake_, down, kBrakePointer, brakeAt_); }

private:
    void Pedal(bool& held, bool down, int pointer, engine::Vec2 at) {
        if (held == down) return;
        held = down;
        if (down)
            events_.PointerDown(pointer, at);
        else
            events_.PointerUp(pointer, at);
    }

    engine::EventSystem& events_;
    engine::Vec2 stick_, gasAt_, brakeAt_;
    float halfWidth_ = 0;
    bool gas_ = false, brake_ = false;
};

/// How the bot drives: along the track's line, waypoint after waypoint, as a child follows the road. A waypoint it
/// drove past without touching is left behind rather than chased back round (the laps count at the checkpoints on
/// the line ahead). When the kart gains no ground on its waypoint for a while (pinned on a wall, spinning, stopped),
/// it backs off the way a child would: off the gas; on the brake while it still rolls, letting go as it stops so it
/// rolls on backwards with the stick the other way, or, pinned still, turning on the spot; then full gas with the
/// stick towards the line again.
class KartBot {
public:
    KartBot(const EnemyController& controller, RaceControls& controls)
        : controller_(controller),
          controls_(controls),
          taken_(controller.currentNode),
          aim_(std::max(controller.currentNode, 0)) {}

    /// One frame of driving at race time `now`.
    void Drive(double now) {
        const int count = static_cast<int>(controller_.nodes.size());
        if (count == 0) return;
        aim_ %= count;
        // The kart takes the waypoint it heads for by touching it, and then heads for the next; one it drove past
        // without touching stays its waypoint for good, so the bot moves on from it by itself.
        if (controller_.currentNode != taken_) {
            taken_ = controller_.currentNode;
            aim_ = std::max(taken_, 0) % count;
            Progressed(now);
        }
        for (int guard = 0; guard < count && Missed(aim_); ++guard) {
            aim_ = (aim_ + 1) % count;
            Progressed(now);
        }
        const float steer = SteerTo(aim_);
        const float distance = Distance(aim_);
        if (distance < best_ - kGain) {
            best_ = distance;
            lastGain_ = now;
        }
        switch (phase_) {
            case Phase::Drive:
                controls_.Brake(false);
                controls_.Gas(true);
                controls_.Steer(steer);
                if (now - lastGain_ > kStuckSeconds) {
                    ++recoveries_;
                    away_ = steer >= 0 ? 1.0f : -1.0f;
                    // Off the gas, and on the brake while the kart still rolls forward. The brake cannot reverse a
                    // kart that stands still (pinned nose first on a wall): off the gas it turns on the spot.
                    controls_.Gas(false);
                    if (Speed() > 0) {
                        controls_.Steer(-away_);
                        controls_.Brake(true);
                        Enter(Phase::Brake, now);
                    } else {
                        controls_.Steer(away_);
                        Enter(Phase::Twist, now);
                    }
                }
                break;
            case Phase::Brake:
                // Let go just before the kart stops: the pedal stays back and the kart rolls on backwards.
                controls_.Steer(-away_);
                if (Speed() <= kRelease || now - phaseStart_ > kBrakeSeconds) {
                    controls_.Brake(false);
                    Enter(Phase::Reverse, now);
                }
                break;
            case Phase::Reverse:
                controls_.Steer(-away_);
                if (now - phaseStart_ > kReverseSeconds) Enter(Phase::Turn, now);
                break;
            case Phase::Twist:
                controls_.Steer(away_);
                if (now - phaseStart_ > kTwistSeconds) Enter(Phase::Turn, now);
                break;
            case Phase::Turn:
                // Full gas with the stick towards the line until the kart points at it again.
                controls_.Gas(true);
                controls_.Steer(away_);
                if (std::fabs(steer) < 0.5f || now - phaseStart_ > kTurnSeconds) {
                    Enter(Phase::Drive, now);
                    Progressed(now);
                }
                break;
        }
    }

    int recoveries() const { return recoveries_; }

private:
    enum class Phase { Drive, Brake, Reverse, Twist, Turn };
    /// Less than this much ground gained on the next waypoint in this long means the kart is stuck.
    static constexpr float kGain = 1.5f;
    static constexpr double kStuckSeconds = 1.5;
    static constexpr double kBrakeSeconds = 1.5;
    static constexpr double kReverseSeconds = 1.2;
    static constexpr double kTwistSeconds = 1.0;
    static constexpr double kTurnSeconds = 2.0;
    /// The kart's speed (its signed ratio to top speed) at which the brake is let go.
    static constexpr float kRelease = 0.05f;
    /// How far beyond a waypoint's line, and how near it, the kart has surely missed it.
    static constexpr float kMissedBeyond = 3;
    static constexpr float kMissedNear = 30;

    const engine::Transform* Node(int index) const { return controller_.nodes[index]; }

    /// A waypoint was missed once the kart is clearly beyond its line across the track, near it, without the
    /// touch that takes it.
    bool Missed(int index) const {
        const engine::Transform* node = Node(index);
        if (!node) return true;
        const engine::Vec3 offset = controller_.transform().position() - node->position();
        return engine::Dot(offset, node->forward()) > kMissedBeyond && offset.Length() < kMissedNear;
    }
    float Distance(int index) const {
        const engine::Transform* node = Node(index);
        return node ? (node->position() - controller_.transform().position()).Length() : 0;
    }
    /// The steer that turns the kart towards a waypoint: the angle to it over 25 degrees.
    float SteerTo(int index) const {
        const engine::Transform* node = Node(index);
        if (!node) return 0;
        const engine::Vec3 p = controller_.transform().InverseTransformPoint(node->position());
        const float degrees = std::atan2(p.x, p.z) * engine::kRadToDeg;
        return std::clamp(degrees / 25.0f, -1.0f, 1.0f);
    }
    float Speed() const { return controller_.arcadeKart ? controller_.arcadeKart->LocalSpeed() : 0; }
    void Enter(Phase phase, double now) {
        phase_ = phase;
        phaseStart_ = now;
    }
    void Progressed(double now) {
        best_ = Distance(aim_);
        lastGain_ = now;
    }

    const EnemyController& controller_;
    RaceControls& controls_;
    /// The controller's waypoint when the bot last looked, and the one the bot heads for.
    int taken_ = 0;
    int aim_ = 0;
    Phase phase_ = Phase::Drive;
    double phaseStart_ = 0, lastGain_ = 0;
    float best_ = std::numeric_limits<float>::max();
    float away_ = 1;
    int recoveries_ = 0;
};

}  // namespace

RaceJourneyResult PlayCityRace(engine::Runtime& runtime, JourneyRunner& runner, RaceStart start) {
    RaceJourneyResult result;
    if (!runner.WaitForScene("VexorMiniGame_CityRace", 120)) return result;
    auto* events = runtime.FindService<engine::EventSystem>();
    auto* flow = runtime.FindObjectOfType<GameFlowManager>();
    auto* recorder = runtime.FindObjectOfType<GameRecorderRacing>();
    if (!runner.Expect(events && flow && recorder, "the race scene to have its flow, recorder and pointer input"))
        return result;
    const Progress before = Read();

    runner.WaitUntil([&] { return flow->initReady || engine::UIQuery::IsShown(runtime, "Canvas/CarPanel/Confirm"); },
                     "the race to set up or ask for a car", 30);
    if (!flow->initReady) {
        runner.WaitUntil([] { return !GameMaster::instance->selectedCarCID.empty(); }, "a car to be picked", 10);
        runner.Choose("Canvas/CarPanel/Confirm", "the car the panel picked, " + GameMaster::instance->selectedCarCID);
        runner.WaitUntil([&] { return flow->initReady; }, "the race to set up", 30);
    }
    if (!runner.ok()) return result;
    runner.WaitForText("GO!", 15);
    EnemyController* controller =
        flow->playerKart ? flow->playerKart->gameObject().GetComponent<EnemyController>() : nullptr;
    if (!runner.Expect(controller != nullptr, "the player's kart to carry its racer controller")) return result;

    runner.Tell("holds the gas pedal and steers with the stick towards the next waypoint");
    {
        RaceControls controls(runtime, *events);
        KartBot bot(*controller, controls);
        const double go = runner.elapsed();
        if (start.seconds > 0) {
            runner.Tell("steers off the grid with the stick at " +
                        std::to_string(static_cast<int>(std::lround(start.steer * 100))) + "% for " +
                        std::to_string(start.seconds) + " s");
            controls.Gas(true);
            controls.Steer(start.steer);
            runner.Advance(start.seconds);
        }
        int told = 0;
        while (runner.ok() && !flow->raceEnded) {
            if (runner.elapsed() - go > kMaxRaceSeconds) {
                runner.Expect(false,
                              "the race to end within " + std::to_string(static_cast<int>(kMaxRaceSeconds)) + " s");
                break;
            }
            bot.Drive(runner.elapsed() - go);
            if (bot.recoveries() > told) {
                told = bot.recoveries();
                runner.Tell("gains no ground: backs off with the brake and turns back to the track");
            }
            runner.Advance(1.0 / 60.0);
        }
        result.recoveries = bot.recoveries();
    }
    if (!runner.ok()) return result;
    runner.Tell(std::string("the race ends: ") + (flow->gameState == RacingGameState::Won ? "won" : "lost"));

    runner.WaitForShown("Canvas/Result", true, 10);
    result.finished = flow->gameState == RacingGameState::Won;
    result.rank = recorder->playerResultData.rank;
    result.stars = recorder->starCount;
    result.score = recorder->totalScore;
    result.expGained = recorder->expGained;
    runner.Note("race: rank " + std::to_string(result.rank) + ", " + std::to_string(result.stars) + " stars, " +
                std::to_string(recorder->playerResultData.total_calori) + " calories, score " +
                std::to_string(result.score) + ", experience +" + std::to_string(result.expGained));
    const Progress after = Read();
    runner.Expect(after.miniGameStar == std::max(before.miniGameStar, result.stars),
                  "the best star count kept as the first map's mini-game star");
    if (before.unlocked && before.lv < 10)
        runner.Expect(after.exp == before.exp + result.expGained && result.expGained == result.score / 6,
                      "the race's experience added to the robot");
    else
        runner.Expect(after.exp == before.exp && after.lv == before.lv, "no experience for this robot");

    // The score send ends in a window to close: sent, or why not (a player outside the competition).
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 30)) runner.AnswerWindow(0);
    runner.PressWhenReady(kEnd, 10);
    return result;
}

}  // namespace vexor
