#include <benchmark/benchmark.h>

#include "bench/city_with_enemies.h"
#include "bench/main_menu_fixture.h"
#include "engine/render/draw_snapshot.h"
#include "tests/support/allocation_counter.h"

namespace {

/// Building the draw snapshot of a loaded scene, frame after frame, into the storage of the frame before, as the
/// renderer does; the scene runs a frame between two snapshots (not timed). Reports the heap allocations per
/// snapshot and what a snapshot holds.
void MeasureSnapshots(benchmark::State& state, engine::Runtime& rt) {
    engine::DrawSnapshot snapshot;
    engine::BuildDrawSnapshot(rt, snapshot);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rt.Step(1.0 / 60);
        state.ResumeTiming();
        allocations += support::AllocationsDuring([&] { engine::BuildDrawSnapshot(rt, snapshot); });
        ++frames;
        benchmark::DoNotOptimize(snapshot.ui.data());
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["cameras"] = static_cast<double>(snapshot.cameras.size());
    state.counters["meshes"] = static_cast<double>(snapshot.meshes.size());
    state.counters["particles"] = static_cast<double>(snapshot.particles.size());
    state.counters["ui_items"] = static_cast<double>(snapshot.ui.size());
}

void BM_DrawSnapshotMainMenu(benchmark::State& state) {
    vexor_bench::MainMenu menu;
    MeasureSnapshots(state, menu.rt);
}
BENCHMARK(BM_DrawSnapshotMainMenu)->Unit(benchmark::kMicrosecond);

void BM_DrawSnapshotCity(benchmark::State& state) {
    vexor_bench::CityWithEnemies city(static_cast<int>(state.range(0)));
    MeasureSnapshots(state, city.rt);
    state.counters["enemies"] = city.active;
}
BENCHMARK(BM_DrawSnapshotCity)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
