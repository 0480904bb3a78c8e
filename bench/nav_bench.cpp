#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

namespace {

using engine::Vec3;

/// A city block: a 200 x 200 m ground with 289 box buildings of 3-7 m footprint and 5-30 m height on a grid.
engine::NavGeometry CityGeometry() {
    engine::NavGeometry city;
    city.AddBox({0, -0.5f, 0}, {100, 0.5f, 100});
    engine::Random random(7);
    const int perSide = 17;
    const float spacing = 200.0f / perSide;
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
            const float half = random.Range(1.5f, 3.5f);
            const float height = random.Range(5.0f, 30.0f);
            const Vec3 center{-100 + spacing * (static_cast<float>(i) + 0.5f), height / 2,
                              -100 + spacing * (static_cast<float>(j) + 0.5f)};
            city.AddBox(center, {half, height / 2, random.Range(1.5f, 3.5f)});
        }
    return city;
}

engine::NavMeshBuildSettings CitySettings() {
    engine::NavMeshBuildSettings settings;
    settings.agentRadius = 0.5f;
    settings.cellSize = 0.3f;
    settings.tileSize = 64;
    return settings;
}

const std::shared_ptr<engine::NavMesh>& CityMesh() {
    static const std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(CityGeometry(), CitySettings()).mesh;
    return mesh;
}

Vec3 RandomStreetPoint(const engine::NavMesh& mesh, engine::Random& random) {
    for (;;) {
        engine::NavPoint point;
        if (mesh.SamplePosition({random.Range(-98.0f, 98.0f), 0, random.Range(-98.0f, 98.0f)}, point, {0.5f, 2, 0.5f}))
            return point.position;
    }
}

/// Building the city's navmesh from its geometry, as a level load does.
void BM_NavMeshBuildCity(benchmark::State& state) {
    const auto geometry = CityGeometry();
    int polygons = 0;
    for (auto _ : state) {
        auto build = engine::NavMesh::Build(geometry, CitySettings());
        if (!build) state.SkipWithError(build.error.c_str());
        polygons = build ? build.mesh->PolygonCount() : 0;
        benchmark::DoNotOptimize(build.mesh);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildCity)->Unit(benchmark::kMillisecond)->Iterations(3);

/// 200 agents on the city navmesh, started in groups of ten around shared points so neighbours and avoidance are
/// in play. The benchmark argument is the avoidance quality (0 low, 1 medium, 2 good, 3 high).
struct CityCrowd {
    engine::Runtime runtime;
    engine::Navigation& nav;
    engine::Random random{11};
    std::vector<engine::NavMeshAgent*> agents;

    CityCrowd(const std::shared_ptr<engine::NavMesh>& mesh, int quality)
        : nav(runtime.AddService<engine::Navigation>(runtime, Settings(quality))) {
        nav.SetNavMesh(mesh);
        for (int group = 0; group < 20; ++group) {
            const Vec3 centre = RandomStreetPoint(*mesh, random);
            for (int k = 0; k < 10; ++k) {
                auto* object = runtime.CreateGameObject("Enemy");
                object->transform().SetPosition(centre + Vec3{random.Range(-2.0f, 2.0f), 0, random.Range(-2.0f, 2.0f)});
                auto* agent = object->AddComponent<engine::NavMeshAgent>();
                agent->SetMaxSpeed(3.0f);
                agent->SetSpeed(3.0f);
                agents.push_back(agent);
            }
        }
    }
    static engine::NavigationSettings Settings(int quality) {
        engine::NavigationSettings settings;
        settings.avoidanceQuality = static_cast<engine::NavAvoidanceQuality>(quality);
        return settings;
    }
};

/// One frame of the crowd walking between random street points of the city, the crowd planning the routes (a
/// whole runtime frame: the crowd step and the agents' bookkeeping). Agents that arrive get a new destination.
/// Without a focus every agent steps at full quality; with one, it is held at the city's centre.
void RunCrowdUpdate200(benchmark::State& state, bool focus) {
    const auto& mesh = CityMesh();
    if (!mesh) return state.SkipWithError("city navmesh did not build");
    CityCrowd crowd(mesh, static_cast<int>(state.range(0)));
    if (focus) crowd.nav.SetFocus({0, 0, 0});
    for (auto* agent : crowd.agents)
        agent->SetDestination(RandomStreetPoint(*mesh, crowd.random));
    for (int i = 0; i < 120; ++i)
        crowd.runtime.Step(1.0 / 60);  // past the first plans
    for (auto _ : state) {
        crowd.runtime.Step(1.0 / 60);
        for (auto* agent : crowd.agents)
            if (agent->arrived()) agent->SetDestination(RandomStreetPoint(*mesh, crowd.random));
    }
    state.counters["agents"] = static_cast<double>(crowd.nav.AgentCount());
}
void BM_NavCrowdUpdate200(benchmark::State& state) {
    RunCrowdUpdate200(state, false);
}
BENCHMARK(BM_NavCrowdUpdate200)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);
/// The same with the crowd's focus (where a player would be) held at the city's centre: the agents beyond the
/// focus radius avoid at the far quality and take full steps in turns.
void BM_NavCrowdUpdate200Focus(benchmark::State& state) {
    RunCrowdUpdate200(state, true);
}
BENCHMARK(BM_NavCrowdUpdate200Focus)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

/// The same crowd driven the way the city's enemies drive it: each agent asks for its route through the request
/// queue, follows the waypoints itself and hands the crowd the point ahead each frame (`SteerTowards`), so the
/// crowd does avoidance only.
void BM_NavCrowdSteer200(benchmark::State& state) {
    const auto& mesh = CityMesh();
    if (!mesh) return state.SkipWithError("city navmesh did not build");
    CityCrowd crowd(mesh, static_cast<int>(state.range(0)));
    struct Route {
        std::shared_ptr<engine::NavPathRequest> request;
        std::size_t next = 0;
    };
    std::vector<Route> routes(crowd.agents.size());
    const auto frame = [&] {
        for (std::size_t i = 0; i < routes.size(); ++i) {
            Route& route = routes[i];
            engine::NavMeshAgent* agent = crowd.agents[i];
            const Vec3 at = agent->nextPosition();
            if (!route.request || (route.request->IsDone() && (!route.request->Succeeded() ||
                                                               route.next >= route.request->path().corners.size()))) {
                route.request = crowd.nav.RequestPath(at, RandomStreetPoint(*mesh, crowd.random));
                route.next = 1;
                continue;
            }
            if (!route.request->IsDone()) continue;
            const auto& corners = route.request->path().corners;
            if (std::hypot(corners[route.next].x - at.x, corners[route.next].z - at.z) < 1.0f) ++route.next;
            if (route.next < corners.size()) agent->SteerTowards(corners[route.next], 3.0f);
        }
        crowd.runtime.Step(1.0 / 60);
    };
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["agents"] = static_cast<double>(crowd.nav.AgentCount());
}
BENCHMARK(BM_NavCrowdSteer200)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

/// A path across the city, about 200 m corner to corner of its streets, answered synchronously.
void BM_NavPath200m(benchmark::State& state) {
    const auto& mesh = CityMesh();
    if (!mesh) return state.SkipWithError("city navmesh did not build");
    engine::NavPoint from, to;
    mesh->SamplePosition({-70, 0, -70}, from, {6, 2, 6});
    mesh->SamplePosition({70, 0, 70}, to, {6, 2, 6});
    float length = 0;
    for (auto _ : state) {
        const auto path = mesh->FindPath(from.position, to.position);
        if (!path.ok()) return state.SkipWithError(path.message.c_str());
        length = path.Length();
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["metres"] = length;
}
BENCHMARK(BM_NavPath200m)->Unit(benchmark::kMicrosecond);

/// The same path through the frame loop's request queue: request, one frame, answer.
void BM_NavPathRequest200m(benchmark::State& state) {
    const auto& mesh = CityMesh();
    if (!mesh) return state.SkipWithError("city navmesh did not build");
    engine::Runtime runtime;
    auto& nav = runtime.AddService<engine::Navigation>(runtime);
    nav.SetNavMesh(mesh);
    for (auto _ : state) {
        auto request = nav.RequestPath({-70, 0, -70}, {70, 0, 70});
        runtime.Step(1.0 / 60);
        if (!request->Succeeded()) return state.SkipWithError("request did not complete in one frame");
    }
}
BENCHMARK(BM_NavPathRequest200m)->Unit(benchmark::kMicrosecond);

}  // namespace
