#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/ui/tween.h"
#include "game/glider/glider_course.h"
#include "game/glider/glider_session_behaviour.h"
#include "game/hillrace/car_controller_2d.h"
#include "game/hillrace/hill_track.h"
#include "game/hillrace/score_manager.h"
#include "game/scenes/model_templates.h"
#include "game/scenes/twod_scenes.h"

namespace {

using namespace engine;

std::string ContentFile(const std::string& name) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/data/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void TwoDServices(Runtime& rt) {
    rt.AddService<PhysicsWorld2D>(rt);
    rt.AddService<Tweens>(rt);
    rt.AddService<EventSystem>(rt);
    rt.AddService<VirtualAxes>();
    rt.AddService<Random>(1);
}

/// One frame of the hill race on the content course: the car driven with the gas pedal held, its wheels on
/// the ground chain, the milk items floating, the rocks, the HUD and timer. The car goes back to the start before
/// the finish, so every frame measured is one of driving.
void BM_HillRaceFrame(benchmark::State& state) {
    Runtime rt;
    TwoDServices(rt);
    vexor::RegisterModelTemplates(rt);
    const auto track = vexor::HillTrack::FromJson(ContentFile("hill_race_track.json"), nullptr);
    if (!track) {
        state.SkipWithError("no hill race course in content");
        return;
    }
    vexor::ScoreManager* manager = nullptr;
    rt.RegisterScene("VexorMiniGame_AcrobaticRace", 12, [&](Runtime& r) {
        vexor::BuildHillRaceScene(r, *track);
        manager = r.FindObjectOfType<vexor::ScoreManager>();
    });
    rt.LoadScene("VexorMiniGame_AcrobaticRace");
    rt.Step(1.0 / 60);
    // Without a game master the race controller places no car: the bench places it as content would.
    GameObject* car = rt.Instantiate(TemplateData{"HillCarModel", "VXR_BENCH_HILL", "{}"},
                                     {track->start.x, track->start.y + 1.2f, 0});
    manager->car = car->GetComponent<vexor::CarController2D>();
    rt.Service<EventSystem>().PointerDown(1, {1160, 130});
    for (int i = 0; i < 60; ++i)
        rt.Step(1.0 / 60);
    for (auto _ : state) {
        rt.Step(1.0 / 60);
        if (car->transform().position().x > track->finishX - 60) {
            state.PauseTiming();
            car->transform().SetPosition({track->start.x + 20, track->GroundY(track->start.x + 20) + 1.2f, 0});
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HillRaceFrame)->Unit(benchmark::kMicrosecond);

/// One frame of a glider flight on the content course: the glider climbing and sinking by turns, both stretches and
/// the background scrolling, the items floating. A crash starts a new flight (not measured).
void BM_GliderFrame(benchmark::State& state) {
    Runtime rt;
    TwoDServices(rt);
    const auto course = vexor::GliderCourse::FromJson(ContentFile("glider_course.json"), nullptr);
    if (!course) {
        state.SkipWithError("no glider course in content");
        return;
    }
    vexor::GliderSessionBehaviour* session = nullptr;
    rt.RegisterScene("VexorMiniGame_Glider", 17, [&](Runtime& r) {
        vexor::BuildGliderScene(r, *course);
        session = r.FindObjectOfType<vexor::GliderSessionBehaviour>();
    });
    rt.LoadScene("VexorMiniGame_Glider");
    rt.Step(1.0 / 60);
    rt.Step(1.0 / 60);
    session->StartFlight();
    auto& events = rt.Service<EventSystem>();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 40 == 0) events.PointerDown(1, {640, 140});
        if (frame % 40 == 25) events.PointerUp(1, {640, 140});
        rt.Step(1.0 / 60);
        if (!session->flying) {
            state.PauseTiming();
            session->Retry();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_GliderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
