#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/draw_snapshot.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

std::uint64_t Recomputes(const std::vector<GameObject*>& objects) {
    std::uint64_t n = 0;
    for (const GameObject* o : objects)
        n += o->transform().worldRecomputeCount();
    return n;
}

/// A chain of `depth` objects under a root; each iteration is one frame's worth: the root moves, then the leaf's
/// world pose is asked several times (a camera, a sensor and the renderer reading it). `recomputes_per_frame`
/// counts world recomputations along the chain: one per transform, whatever the number of queries.
void BM_WorldPoseAfterParentMove(benchmark::State& state) {
    engine::Runtime rt;
    std::vector<GameObject*> chain{rt.CreateGameObject("Root")};
    for (long i = 1; i < state.range(0); ++i) {
        chain.push_back(rt.CreateGameObject("Link", chain.back()));
        chain.back()->transform().SetLocalPosition({0, 1, 0});
        chain.back()->transform().SetLocalRotation(Quat::Euler({0, 5, 0}));
    }
    const engine::Transform& leaf = chain.back()->transform();
    float x = 0;
    const std::uint64_t before = Recomputes(chain);
    for (auto _ : state) {
        chain.front()->transform().SetPosition({x += 0.01f, 0, 0});
        for (int q = 0; q < 4; ++q)
            benchmark::DoNotOptimize(leaf.position());
        benchmark::DoNotOptimize(leaf.rotation());
    }
    state.counters["recomputes_per_frame"] =
        static_cast<double>(Recomputes(chain) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldPoseAfterParentMove)->Arg(8)->Arg(64);

/// The same leaf asked again with nothing moved: served from the cache.
void BM_WorldPoseCached(benchmark::State& state) {
    engine::Runtime rt;
    GameObject* o = rt.CreateGameObject("Root");
    for (int i = 0; i < 64; ++i)
        o = rt.CreateGameObject("Link", o);
    const engine::Transform& leaf = o->transform();
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf.position());
}
BENCHMARK(BM_WorldPoseCached);

/// Physics writing back 1,000 body poses (roots) and the renderer reading their matrices, per frame.
void BM_PoseWriteBackAndRead(benchmark::State& state) {
    engine::Runtime rt;
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 1000; ++i)
        bodies.push_back(rt.CreateGameObject("Body"));
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        for (GameObject* b : bodies)
            b->transform().SetPositionAndRotation({t, 0, t}, Quat::Euler({0, t, 0}));
        for (GameObject* b : bodies)
            benchmark::DoNotOptimize(b->transform().localToWorldMatrix());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PoseWriteBackAndRead);

/// A snapshot of 500 meshes in 50 moving models and a 100-element UI, built once per frame.
void BM_DrawSnapshot(benchmark::State& state) {
    engine::Runtime rt;
    std::vector<GameObject*> models;
    for (int m = 0; m < 50; ++m) {
        models.push_back(rt.CreateGameObject("Model"));
        for (int p = 0; p < 10; ++p) {
            GameObject* part = rt.CreateGameObject("Part", models.back());
            part->transform().SetLocalPosition({0, static_cast<float>(p), 0});
            part->AddComponent<engine::MeshRenderer>();
        }
    }
    GameObject* canvas = rt.CreateGameObject("Canvas");
    canvas->AddComponent<engine::UIRect>()->SetSizeDelta({1280, 720});
    for (int i = 0; i < 100; ++i) {
        GameObject* item = rt.CreateGameObject("Item", canvas);
        item->AddComponent<engine::UIRect>();
        item->AddComponent<engine::UIImage>()->SetSprite("icon");
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        for (GameObject* m : models)
            m->transform().SetPosition({t, 0, 0});
        benchmark::DoNotOptimize(engine::BuildDrawSnapshot(rt));
    }
}
BENCHMARK(BM_DrawSnapshot);

}  // namespace
