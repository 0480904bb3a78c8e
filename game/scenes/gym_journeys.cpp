#include "game/scenes/gym_journeys.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "engine/ui/ui_query.h"
#include "game/core/game_master.h"
#include "game/gym/vexor_dance_manager.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {
/// The demo songs' beat: two a second; each beat gets a tenth of a second of shaking at 2.6 g.
constexpr int kBeats = 12;
constexpr double kBeatSeconds = 0.5;
constexpr double kShakeSeconds = 0.1;
constexpr engine::Vec3 kShake{0.0f, 2.6f, -0.4f};
/// The countdown before the player's dance, and a frame to spare.
constexpr double kCountdownSeconds = 5.5 + 0.05;

struct RobotProgress {
    bool unlocked = false;
    int gymEnergy = 0, lv = 0, exp = 0, gymStar = 0;
};

RobotProgress Progress() {
    RobotProgress p;
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return p;
    const PlayerData& data = *master->playerData;
    if (data.kivetsDatas.Contains(master->selectedCID)) {
        p.unlocked = data.kivetsDatas.Find(master->selectedCID)->unlocked;
        p.gymEnergy = data.VexorGetGymEnergy(master->selectedCID);
        p.lv = data.VexorGetLV(master->selectedCID);
        p.exp = data.VexorGetExp(master->selectedCID);
    }
    p.gymStar = data.MapGetGymStar(VexorDanceManager::kMapIndex);
    return p;
}
}  // namespace

void PlayDanceGym(engine::Runtime& runtime, JourneyRunner& runner) {
    auto* accelerometer = runtime.FindService<engine::Accelerometer>();
    if (!runner.Expect(accelerometer != nullptr, "the runtime to have an accelerometer")) return;
    engine::ScriptedAcceleration phone(runtime.time());
    accelerometer->SetSource(&phone);
    const RobotProgress before = Progress();

    runner.PressWhenReady("Canvas/StartGroup/Start");
    for (int dance = 0; dance < 3 && runner.ok(); ++dance) {
        runner.PressWhenReady("Canvas/IngameGroup/Dance", 30);
        runner.WaitForShown("Canvas/IngameGroup/Dance", false, 5);
        runner.Tell("shakes the phone on each of the " + std::to_string(kBeats) + " beats");
        phone.Clear();
        phone.Then(engine::Accelerometer::kResting, kCountdownSeconds);
        phone.Shake(kBeats, kShake, kShakeSeconds, kBeatSeconds - kShakeSeconds);
    }
    runner.WaitForShown("Canvas/EndGroup/End", 30);
    runner.WaitForText("EXCELENT", 5);
    const RobotProgress after = Progress();
    runner.Expect(after.gymStar == 3, "three stars kept as the dance gym's best");
    runner.Note("dance: gym plays " + std::to_string(before.gymEnergy) + " -> " + std::to_string(after.gymEnergy) +
                ", level " + std::to_string(before.lv) + " -> " + std::to_string(after.lv) + ", experience " +
                std::to_string(before.exp) + " -> " + std::to_string(after.exp));
    if (before.unlocked) {
        runner.Expect(after.gymEnergy == before.gymEnergy - 1, "the dance to use one of the robot's gym plays");
        runner.Expect(after.lv > before.lv || after.exp > before.exp, "the dance to give the robot experience");
    } else {
        // A robot that was never scanned scores but gains nothing and keeps its plays.
        runner.Expect(after.gymEnergy == before.gymEnergy && after.lv == before.lv && after.exp == before.exp,
                      "a robot not unlocked to gain no experience and keep its gym plays");
    }

    // The score goes to the server; its dialog is answered, then the note on a locked robot follows.
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 30)) runner.AnswerWindow(0);
    if (!before.unlocked && runner.WaitForWindow("Kamu harus men-unlock vexor ini terlebih dahulu", 10))
        runner.AnswerWindow(0);
    runner.PressWhenReady("Canvas/EndGroup/End");
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
    accelerometer->ClearSource(&phone);
}

}  // namespace vexor
