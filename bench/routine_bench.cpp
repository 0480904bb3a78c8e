/*
 * Measures what a scheduler frame costs per waiting routine: endless coroutines sharing one
 * counter are started before timing, then each timed iteration begins a new frame and steps them.
 */
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace {

// Never finishes, so the load stays constant across iterations; the counter is held by reference
// and must outlive every resume.
engine::Routine EveryFrame(long& steps) {
    for (;;) {
        ++steps;
        co_await engine::NextFrame{};
    }
}

/// N routines awaiting the next frame, stepped once per iteration: the per-routine cost of a frame step.
void BM_RoutineStep(benchmark::State& state) {
    engine::Time time;
    engine::Log log;
    engine::RoutineScheduler scheduler(time, log);
    long steps = 0;
    const auto n = state.range(0);
    for (long i = 0; i < n; ++i) scheduler.Start(EveryFrame(steps));
    std::int64_t frame = 1;
    for (auto _ : state) {
        scheduler.BeginFrame(++frame);
        scheduler.StepFrame();
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * n);
    // The inverted rate is time per routine step: 100 iterations over 10,000 routines in 0.05 s
    // give 50 ns.
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineStep)->Arg(10000);

}  // namespace
