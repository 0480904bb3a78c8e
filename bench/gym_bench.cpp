#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/accelerometer.h"
#include "engine/input/event_system.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/platform/screen.h"
#include "game/core/dv_notification_center.h"
#include "game/gym/chain_puzzle_set.h"
#include "game/gym/drag_and_drop.h"
#include "game/gym/picese_script.h"
#include "game/gym/puzzle_behaviour.h"
#include "game/gym/puzzle_pointer.h"
#include "game/gym/vexor_dance_manager.h"
#include "game/gym/vexor_pump_up_manager.h"
#include "game/scenes/gym_scenes.h"

namespace {

constexpr double kFrame = 1.0 / 60;

/// A phone shaken every other frame: the gyms' loops see shakes and rests alike.
class ShakenPhone : public engine::IAccelerationSource {
public:
    engine::Vec3 value = engine::Accelerometer::kResting;
    engine::Vec3 ReadAcceleration(double) override { return value; }
};

/// A fresh headless runtime with what the gym scenes read: the screen, the seeded random source, the pointer,
/// 2D physics and the accelerometer fed by `phone`. No game master: the gyms play without progress or a robot.
struct GymRuntime {
    explicit GymRuntime(ShakenPhone& phone) {
        vexor::DvNotificationCenter::instance().Reset();
        rt = std::make_unique<engine::Runtime>();
        rt->AddService<engine::Screen>();
        rt->AddService<engine::Random>(7);
        rt->AddService<engine::EventSystem>(*rt);
        rt->AddService<engine::PhysicsWorld2D>(*rt);
        accelerometer = &rt->AddService<engine::Accelerometer>(rt->time());
        accelerometer->SetSource(&phone);
    }
    ~GymRuntime() {
        accelerometer->ClearSource(accelerometer->source());
        rt.reset();
        vexor::DvNotificationCenter::instance().Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt->Step(kFrame);
    }
    std::unique_ptr<engine::Runtime> rt;
    engine::Accelerometer* accelerometer = nullptr;
};

/// Times single frames of a gym in play: `prepare` builds the scene and brings it to the moment measured, `inPlay`
/// says whether it is still there (else it is prepared anew, untimed).
void MeasureFrames(benchmark::State& state, const std::function<void(GymRuntime&)>& prepare,
                   const std::function<bool(GymRuntime&)>& inPlay) {
    ShakenPhone phone;
    auto gym = std::make_unique<GymRuntime>(phone);
    prepare(*gym);
    long frame = 0;
    for (auto _ : state) {
        if (!inPlay(*gym)) {
            state.PauseTiming();
            gym.reset();
            gym = std::make_unique<GymRuntime>(phone);
            prepare(*gym);
            state.ResumeTiming();
        }
        phone.value = (++frame % 2) ? engine::Vec3{0, 2.6f, -0.4f} : engine::Accelerometer::kResting;
        gym->rt->Step(kFrame);
    }
}

/// A frame of the player's dance: the shake loop reading the phone and posting poses.
void BM_DanceFrame(benchmark::State& state) {
    vexor::VexorDanceManager* manager = nullptr;
    MeasureFrames(
        state,
        [&](GymRuntime& gym) {
            gym.rt->RegisterScene("Dance", 0, vexor::BuildDanceScene);
            gym.rt->LoadScene("Dance");
            gym.Frames(2);
            manager = gym.rt->FindObjectOfType<vexor::VexorDanceManager>();
            // A long song, so the dance goes on for the whole measurement.
            manager->danceSongs.assign(5, engine::AudioClip::Silent("song", 3600));
            gym.Frames(150);
            manager->ChangeState(vexor::DanceState::DANCE_START);
            gym.Frames(360);  // the countdown
        },
        [&](GymRuntime&) { return manager->danceTime; });
}
BENCHMARK(BM_DanceFrame)->Unit(benchmark::kMicrosecond);

/// A frame of a pump-up lift phase: the pump loop, its debug labels and the robot's poses.
void BM_PumpUpFrame(benchmark::State& state) {
    vexor::VexorPumpUpManager* manager = nullptr;
    MeasureFrames(
        state,
        [&](GymRuntime& gym) {
            gym.rt->RegisterScene("PumpUp", 0, vexor::BuildPumpUpScene);
            gym.rt->LoadScene("PumpUp");
            gym.Frames(2);
            manager = gym.rt->FindObjectOfType<vexor::VexorPumpUpManager>();
            gym.Frames(400);  // into the right arm's five seconds
        },
        [&](GymRuntime&) { return manager->isPumping; });
}
BENCHMARK(BM_PumpUpFrame)->Unit(benchmark::kMicrosecond);

/// A frame of the chain reaction's run on the largest layout: every piece on its node, each cable end testing the
/// tilt against its neighbours, the clock running and the 2D physics stepping the pieces' trigger areas.
void BM_ChainReactionRunFrame(benchmark::State& state) {
    vexor::DragAndDrop_* manager = nullptr;
    MeasureFrames(
        state,
        [&](GymRuntime& gym) {
            gym.rt->RegisterScene("Chain", 0, vexor::BuildChainReactionScene);
            gym.rt->LoadScene("Chain");
            gym.Frames(1);
            manager = gym.rt->FindObjectOfType<vexor::DragAndDrop_>();
            const auto& set = vexor::ChainPuzzleSet::Builtin();
            std::size_t largest = 0;
            for (std::size_t i = 0; i < set.puzzles.size(); ++i)
                if (set.puzzles[i].pieces.size() > set.puzzles[largest].pieces.size()) largest = i;
            manager->puzzleType = {manager->puzzleType[largest]};
            gym.Frames(520);  // the opening and the countdown
            auto& events = *gym.rt->FindService<engine::EventSystem>();
            const vexor::PuzzlePointer& pointer = *manager->pointer;
            for (std::size_t i = 0; i < set.puzzles[largest].pieces.size(); ++i) {
                const engine::Vec3 from = manager->currentPuzzle->puzzlePiece[i]->transform().position();
                const engine::Vec3 to =
                    gym.rt->Find("Board/" + set.puzzles[largest].pieces[i].solution)->transform().position();
                events.PointerDown(0, pointer.WorldToScreen(from));
                gym.Frames(2);
                events.PointerMove(0, pointer.WorldToScreen(to));
                gym.Frames(4);
                events.PointerUp(0, pointer.WorldToScreen(to));
                gym.Frames(2);
            }
            manager->ChangeState(vexor::CRState::RUNNING_ACCEL);
            gym.Frames(3);
        },
        [&](GymRuntime&) { return manager->currentState == vexor::CRState::RUNNING_ACCEL; });
}
BENCHMARK(BM_ChainReactionRunFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
