#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace {

class Idle : public engine::Component {};

/// Owns a routine, as many city objects will (state machines, timers).
class Busy : public engine::Component {
public:
    engine::Routine Loop() {
        for (;;) co_await engine::NextFrame{};
    }

protected:
    void Start() override { StartRoutine(Loop()); }
};

/// Loading an empty scene over one of `range(0)` components (half of them with a routine each): the cost of
/// unloading, which must grow linearly with the scene.
void BM_SceneUnload(benchmark::State& state) {
    const auto n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<engine::Runtime>();
        engine::Runtime& rt = *runtime;
        rt.RegisterScene("Full", 0, [n](engine::Runtime& r) {
            for (long i = 0; i < n / 2; ++i) {
                engine::GameObject* o = r.CreateGameObject("O");
                o->AddComponent<Idle>();
                o->AddComponent<Busy>();
            }
        });
        rt.RegisterScene("Empty", 1, [](engine::Runtime&) {});
        rt.LoadScene("Full");
        rt.Step(0.02);
        rt.Step(0.02);
        rt.LoadScene("Empty");
        state.ResumeTiming();
        rt.Step(0.02);
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SceneUnload)->RangeMultiplier(2)->Range(1000, 8000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
