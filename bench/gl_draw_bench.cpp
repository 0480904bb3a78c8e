#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/city_with_enemies.h"
#include "bench/main_menu_fixture.h"
#include "desktop/desktop_front_end.h"
#include "engine/render/renderer.h"

namespace {

/// Whole frames of `rt` in a 1280 x 720 window on the display `DISPLAY` names (Xvfb with Mesa's software
/// renderer for the figures we keep): the scene's frame, its draw snapshot, the drawing and the swap. Reports
/// frames per second; skipped without a display.
void MeasureWindowFrames(benchmark::State& state, engine::Runtime& rt) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (DISPLAY unset)");
        return;
    }
    if (!rt.FindService<engine::Renderer>()) rt.AddService<engine::Renderer>(rt);
    desktop::FrontEndSettings settings;
    settings.vsync = false;
    desktop::DesktopFrontEnd frontEnd(rt, settings);
    if (!frontEnd.ok()) {
        state.SkipWithError(frontEnd.error().c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) rt.Step(1.0 / 60);  // textures and labels made
    for (auto _ : state) rt.Step(1.0 / 60);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WindowFrameMainMenu(benchmark::State& state) {
    vexor_bench::MainMenu menu;
    MeasureWindowFrames(state, menu.rt);
}
BENCHMARK(BM_WindowFrameMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The city with `range(0)` enemies; `range(1)` 1 gives them the content's model and effects, 0 plain capsules.
void BM_WindowFrameCity(benchmark::State& state) {
    vexor_bench::CityWithEnemies city(static_cast<int>(state.range(0)), state.range(1) != 0);
    MeasureWindowFrames(state, city.rt);
    state.counters["enemies"] = city.active;
}
BENCHMARK(BM_WindowFrameCity)
    ->ArgNames({"enemies", "contentModel"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
