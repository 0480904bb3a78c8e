#include <benchmark/benchmark.h>

#include "engine/core/runtime.h"
#include "engine/ui/tween.h"

namespace {

/// N owned, eased, endlessly ping-ponging Vec2 tweens (a screen of bobbing items), stepped by one frame per
/// iteration: the per-tween cost of a frame, frame loop included.
void BM_TweenStep(benchmark::State& state) {
    engine::Runtime rt;
    auto& tweens = rt.AddService<engine::Tweens>(rt);
    engine::GameObject* owner = rt.CreateGameObject("Items");
    engine::Vec2 sink{};
    const auto n = state.range(0);
    for (long i = 0; i < n; ++i)
        tweens.Tween(
            engine::Vec2{0, 0}, engine::Vec2{0, -1}, 2.0f + static_cast<float>(i % 2),
            [&sink](engine::Vec2 v) { sink = sink + v; },
            {.ease = engine::Ease::InOutSine, .loop = engine::TweenLoop::PingPong, .loops = -1, .owner = owner});
    for (auto _ : state) {
        rt.Step(1.0 / 60);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStep)->Arg(1000);

}  // namespace
