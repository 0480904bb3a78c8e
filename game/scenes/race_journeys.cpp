#include "game/scenes/race_journeys.h"

#include <algorithm>
#include <cmath>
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
constexpr const char* kEnd = "Canvas/Result/EndGroup/End";
constexpr int kStickPointer = 1;
constexpr int kGasPointer = 2;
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

/// The steer that turns the kart towards the waypoint its controller heads for: the angle to it over 25 degrees.
float SteerTowards(const EnemyController& controller) {
    if (controller.nodes.empty()) return 0;
    const int index = std::clamp(controller.currentNode, 0, static_cast<int>(controller.nodes.size()) - 1);
    const engine::Transform* node = controller.nodes[index];
    if (!node) return 0;
    const engine::Vec3 p = controller.transform().InverseTransformPoint(node->position());
    const float degrees = std::atan2(p.x, p.z) * engine::kRadToDeg;
    return std::clamp(degrees / 25.0f, -1.0f, 1.0f);
}

}  // namespace

RaceJourneyResult PlayCityRace(engine::Runtime& runtime, JourneyRunner& runner) {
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
    const engine::Vec2 stick = Centre(runtime, kStick);
    const auto* stickRect = engine::UIQuery::Find<engine::UIRect>(runtime, kStick);
    const float halfWidth = stickRect ? stickRect->Screen().size.x * 0.5f : 0;
    events->PointerDown(kGasPointer, Centre(runtime, kGas));
    events->PointerDown(kStickPointer, stick);
    const double start = runner.elapsed();
    while (runner.ok() && !flow->raceEnded) {
        if (runner.elapsed() - start > kMaxRaceSeconds) {
            runner.Expect(false, "the race to end within " + std::to_string(static_cast<int>(kMaxRaceSeconds)) + " s");
            break;
        }
        events->PointerMove(kStickPointer, stick + engine::Vec2{SteerTowards(*controller) * halfWidth, 0});
        runner.Advance(1.0 / 60.0);
    }
    events->PointerUp(kStickPointer, stick);
    events->PointerUp(kGasPointer, Centre(runtime, kGas));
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
