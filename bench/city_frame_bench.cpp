#include <benchmark/benchmark.h>

#include "bench/city_with_enemies.h"

namespace {

using vexor_bench::CityWithEnemies;

/// One whole city frame (components, routines, physics steps, crowd, animators) with `range(0)` enemies chasing
/// the robot.
void BM_CityFrame(benchmark::State& state) {
    CityWithEnemies city(static_cast<int>(state.range(0)));
    for (auto _ : state) city.rt.Step(1.0 / 60);
    state.counters["enemies"] = city.active;
    state.counters["chasing"] = city.chasing;
}
BENCHMARK(BM_CityFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
