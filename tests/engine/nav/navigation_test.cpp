/*
 * Drives the navigation service through whole runtime steps and checks what its callers can
 * observe. A test adds the service to the runtime, usually with a small walled level, queues path
 * requests and then calls Step, which is where searches advance and callbacks run. Results are
 * read from the request object or from what the callback recorded. Further tests cover the repair
 * of bad settings, the focus point, and a surface component that gives the service its mesh from
 * scene geometry or from baked bytes.
 */
#include "engine/nav/navigation.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_geometry_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "nav_test_level.h"

namespace {

using engine::Navigation;
using engine::NavPathError;
using engine::NavPathRequest;
using engine::Runtime;
using engine::Vec3;

struct NavigationTest : ::testing::Test {
    Runtime runtime;
    // Stays null until Install or the test itself adds the service. The runtime holds the service,
    // so this is a plain pointer with nothing to free.
    Navigation* nav = nullptr;

    // Tests that need no mesh, or a different level, skip this helper and assign nav themselves.
    // It has to return void because ASSERT_TRUE leaves the function with a plain return.
    void Install(engine::NavigationSettings settings = {}) {
        nav = &runtime.AddService<Navigation>(runtime, settings);
        // Read as a centre and half extents, the wall covers x -2..2 and z -6..6. It blocks the
        // straight line from (-7, 0, 0) to (7, 0, 0) and leaves a way round its ends, which the
        // path tests rely on.
        auto build =
            engine::NavMesh::Build(navtest::Level(20, {{{0, 4, 0}, {2, 4, 6}}}), navtest::SmallLevelSettings());
        ASSERT_TRUE(build) << build.error;
        nav->SetNavMesh(build.mesh);
    }
};

// Seven fields are spoiled at once, so the repair has to judge them one by one: a bad value in one
// field must not hide the next.
TEST_F(NavigationTest, CrowdSettingsOutOfRangeFallBackToTheDefaultsWithAWarning) {
    engine::NavigationSettings bad;
    bad.collisionQueryRadii = std::numeric_limits<float>::quiet_NaN();
    bad.pathOptimizationRadii = -1;
    bad.pathOptimizationInterval = 0;
    bad.focusRadius = -3;
    bad.farStepInterval = 0;
    bad.focusMinAgents = -1;
    // The cast yields an enum value that no named quality is expected to have, as a corrupt
    // setting would.
    bad.farAvoidanceQuality = static_cast<engine::NavAvoidanceQuality>(9);
    Install(bad);
    const engine::NavigationSettings defaults;
    EXPECT_EQ(nav->settings().collisionQueryRadii, defaults.collisionQueryRadii);
    EXPECT_EQ(nav->settings().pathOptimizationRadii, defaults.pathOptimizationRadii);
    // An interval of 0 is expected to become 1, checked as a plain number where the other fields
    // are compared with a default-constructed settings object.
    EXPECT_EQ(nav->settings().pathOptimizationInterval, 1);
    EXPECT_TRUE(runtime.log().Contains("navigation: collision query range of nan radii is outside 1-100",
                                       engine::LogLevel::Warning));
    EXPECT_TRUE(runtime.log().Contains("navigation: path optimisation range of -1.000000 radii is outside 0-1000",
                                       engine::LogLevel::Warning));
    EXPECT_EQ(nav->settings().focusRadius, defaults.focusRadius);
    EXPECT_EQ(nav->settings().farStepInterval, defaults.farStepInterval);
    EXPECT_EQ(nav->settings().farAvoidanceQuality, defaults.farAvoidanceQuality);
    EXPECT_TRUE(runtime.log().Contains("navigation: focus radius of -3.000000 m is outside 0-10000",
                                       engine::LogLevel::Warning));
    EXPECT_TRUE(
        runtime.log().Contains("navigation: far step interval of 0 frames is outside 1-60", engine::LogLevel::Warning));
    EXPECT_EQ(nav->settings().focusMinAgents, defaults.focusMinAgents);
    EXPECT_TRUE(
        runtime.log().Contains("navigation: focus minimum of -1 agents is negative", engine::LogLevel::Warning));
    EXPECT_TRUE(runtime.log().Contains("navigation: avoidance quality 9 is unknown", engine::LogLevel::Warning));
}

TEST_F(NavigationTest, FocusIsKeptUntilClearedAndAPointThatIsNotFiniteIsIgnored) {
    Install();
    EXPECT_FALSE(nav->focus().has_value());
    nav->SetFocus({1, 0, 2});
    // This call must leave the earlier point in place and not clear it, so the value read below is
    // still (1, 0, 2).
    nav->SetFocus({std::numeric_limits<float>::infinity(), 0, 0});
    ASSERT_TRUE(nav->focus().has_value());
    EXPECT_EQ(*nav->focus(), Vec3(1, 0, 2));
    EXPECT_TRUE(runtime.log().Contains("is not a point; ignored", engine::LogLevel::Warning));
    nav->ClearFocus();
    EXPECT_FALSE(nav->focus().has_value());
}

// A request is asynchronous even when its search is short: nothing completes inside RequestPath,
// and the callback runs during a later Step. The request is already marked done when the callback
// sees it.
TEST_F(NavigationTest, RequestCompletesThroughTheFrameLoopWithTheSyncAnswer) {
    Install();
    int calls = 0;
    const auto request = nav->RequestPath({-7, 0, 0}, {7, 0, 0}, [&](const NavPathRequest& r) {
        ++calls;
        EXPECT_TRUE(r.IsDone());
    });
    EXPECT_FALSE(request->IsDone()) << "never completes inside the call";
    EXPECT_EQ(nav->PendingPathRequests(), 1u);
    runtime.Step(1.0 / 60);
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Succeeded()) << request->path().message;
    EXPECT_EQ(calls, 1);
    // The direct search on the same mesh serves as the reference. Corners are compared for exact
    // equality, so the sliced search may not differ from it even by rounding.
    const auto sync = nav->navMesh()->FindPath({-7, 0, 0}, {7, 0, 0});
    ASSERT_EQ(request->path().corners.size(), sync.corners.size());
    for (std::size_t i = 0; i < sync.corners.size(); ++i)
        EXPECT_EQ(request->path().corners[i], sync.corners[i]);
    // A further step shows that a finished request has left the queue: the count stays at 1.
    runtime.Step(1.0 / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(NavigationTest, SearchIsSpreadOverFramesWithinTheBudget) {
    engine::NavigationSettings settings;
    // With so small a budget neither search can finish in the first frames, which makes the
    // slicing and the order of the queue visible.
    settings.pathIterationsPerFrame = 2;
    Install(settings);
    const auto first = nav->RequestPath({-7, 0, -7}, {7, 0, 7});
    const auto second = nav->RequestPath({-7, 0, 7}, {7, 0, -7});
    int frames = 0;
    // The cap of 500 frames turns a search that never finishes into a failed expectation below
    // instead of an endless loop.
    while (!second->IsDone() && frames < 500) {
        runtime.Step(1.0 / 60);
        ++frames;
        // Checked after each step: as long as the first request is open, the second may not be
        // done, although both were queued before the first frame.
        if (!first->IsDone()) {
            EXPECT_FALSE(second->IsDone()) << "requests complete in order";
        }
    }
    EXPECT_GT(frames, 2);
    EXPECT_TRUE(first->Succeeded()) << first->path().message;
    EXPECT_TRUE(second->Succeeded()) << second->path().message;
}

TEST_F(NavigationTest, FailuresReachTheCallback) {
    Install();
    struct Case {
        Vec3 start, end;
        NavPathError error;
    };
    // The first case ends far outside the floor in z, the second starts 30 m above it. Both lie
    // too far from the mesh to be snapped onto it.
    const std::vector<Case> cases = {
        {{-7, 0, 0}, {7, 0, 40}, NavPathError::EndOffMesh},
        {{-7, 30, 0}, {7, 0, 0}, NavPathError::StartOffMesh},
        {{-7, 0, 0}, {7, -20, 0}, NavPathError::EndOffMesh},  // far below the level
    };
    // The callbacks capture this vector by reference and run during Step, so it must outlive that
    // call. It fills in the order of the requests, which lets index i be compared with case i.
    std::vector<NavPathError> seen;
    for (const Case& c : cases)
        nav->RequestPath(c.start, c.end, [&](const NavPathRequest& r) { seen.push_back(r.path().error); });
    runtime.Step(1.0 / 60);
    // The sizes must agree before the loop indexes seen; a missing callback would otherwise read
    // past its end.
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].error) << i;
}

TEST_F(NavigationTest, UnreachableGoalIsAnError) {
    nav = &runtime.AddService<Navigation>(runtime);
    // Read as half extents, the two floors span x -10..-2 and x 2..10, leaving a 4 m gap. Both end
    // points lie on the mesh, so the error must be NoPath and not one of the off-mesh errors.
    engine::NavGeometry islands;
    islands.AddBox({-6, -0.5f, 0}, {4, 0.5f, 4});
    islands.AddBox({6, -0.5f, 0}, {4, 0.5f, 4});
    auto build = engine::NavMesh::Build(islands, navtest::SmallLevelSettings());
    ASSERT_TRUE(build) << build.error;
    nav->SetNavMesh(build.mesh);
    std::string message;
    const auto request =
        nav->RequestPath({-6, 0, 0}, {6, 0, 0}, [&](const NavPathRequest& r) { message = r.path().message; });
    runtime.Step(1.0 / 60);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->path().error, NavPathError::NoPath);
    EXPECT_NE(message.find("no path from"), std::string::npos) << message;
}

// No mesh is installed here. A request without a mesh must still finish, with NoNavMesh, and not
// wait in the queue for one to arrive.
TEST_F(NavigationTest, CancelledAndMeshlessRequests) {
    nav = &runtime.AddService<Navigation>(runtime);
    int calls = 0;
    const auto meshless = nav->RequestPath({0, 0, 0}, {1, 0, 0}, [&](const NavPathRequest&) { ++calls; });
    const auto cancelled = nav->RequestPath({0, 0, 0}, {1, 0, 0}, [&](const NavPathRequest&) { ++calls; });
    // Cancel marks the request done at once, before any step.
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    runtime.Step(1.0 / 60);
    EXPECT_EQ(meshless->path().error, NavPathError::NoNavMesh);
    EXPECT_EQ(cancelled->path().error, NavPathError::Cancelled);
    // Both callbacks share one counter, so 1 means that just one of the two requests called back.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nav->PendingPathRequests(), 0u);
}

TEST_F(NavigationTest, RequestStartsAgainWhenTheNavmeshIsReplaced) {
    engine::NavigationSettings settings;
    // One iteration per frame keeps the search unfinished after the first step, so the mesh is
    // swapped in the middle of it. The ASSERT_FALSE below guards that condition.
    settings.pathIterationsPerFrame = 1;
    Install(settings);
    const auto request = nav->RequestPath({-7, 0, -7}, {7, 0, 7});
    runtime.Step(1.0 / 60);
    ASSERT_FALSE(request->IsDone());
    // The wall is gone in the new level: the answer must come from it.
    auto open = engine::NavMesh::Build(navtest::Level(20), navtest::SmallLevelSettings());
    ASSERT_TRUE(open);
    nav->SetNavMesh(open.mesh);
    for (int i = 0; i < 200 && !request->IsDone(); ++i)
        runtime.Step(1.0 / 60);
    ASSERT_TRUE(request->Succeeded()) << request->path().message;
    // Two corners are just the start and the end, a straight line. A path from the walled mesh
    // would need at least one more corner to get round the wall.
    EXPECT_EQ(request->path().corners.size(), 2u);
}

TEST_F(NavigationTest, RoutineAwaitsARequest) {
    Install();
    auto* object = runtime.CreateGameObject("seeker");
    auto* source = object->AddComponent<engine::NavGeometrySource>();  // any component can own the routine
    std::size_t corners = 0;
    // The lambda captures nothing and takes its data as parameters. The lambda object is a
    // temporary that dies at the end of this statement, while the coroutine runs on; captures
    // would die with it, but parameters live in the coroutine frame. The two references still need
    // nav and corners to outlive the routine.
    source->StartRoutine([](Navigation& n, std::size_t& out) -> engine::Routine {
        auto request = n.RequestPath({-7, 0, 0}, {7, 0, 0});
        co_await engine::WaitForOperation(request);
        out = request->path().corners.size();
    }(*nav, corners));
    EXPECT_EQ(corners, 0u);
    runtime.Step(1.0 / 60);
    // Two steps leave room for the search to finish in one and the waiting routine to resume in
    // the other.
    runtime.Step(1.0 / 60);
    EXPECT_GE(corners, 3u);
}

TEST_F(NavigationTest, SurfaceBuildsFromSourcesAndProvidersWhenTheLevelLoads) {
    nav = &runtime.AddService<Navigation>(runtime);
    // The provider contributes the floor, with its top at y = 0, and the source in the scene
    // contributes the wall. Both have to reach the build for the length check below to hold.
    nav->AddGeometryProvider([](engine::NavGeometry& g) { g.AddBox({0, -0.5f, 0}, {10, 0.5f, 10}); });
    runtime.RegisterScene("Level", 1, [](Runtime& rt) {
        auto* wall = rt.CreateGameObject("Wall");
        wall->transform().SetLocalPosition({0, 2, 0});
        wall->AddComponent<engine::NavGeometrySource>()->AddBox({0, 0, 0}, {4, 4, 12});
        auto* surface = rt.CreateGameObject("NavSurface")->AddComponent<engine::NavMeshSurface>();
        // The settings are written after AddComponent, so the surface must build later than its
        // own creation.
        surface->settings = navtest::SmallLevelSettings();
    });
    runtime.LoadScene("Level");
    runtime.Step(1.0 / 60);
    ASSERT_NE(nav->navMesh(), nullptr) << (runtime.log().Lines().empty() ? "" : runtime.log().Lines().back().text);
    const auto path = nav->navMesh()->FindPath({-7, 0, 0}, {7, 0, 0});
    ASSERT_TRUE(path.ok()) << path.message;
    // The straight line is 14 m. Going round a wall of x -2..2 and z -6..6 takes at least 7.8 + 4
    // + 7.8 = 19.6 m, so 17 separates the two outcomes.
    EXPECT_GT(path.Length(), 17.0f) << "the source's wall is in the navmesh";

    // Leaving the level takes its navmesh away.
    runtime.RegisterScene("Empty", 2, [](Runtime&) {});
    runtime.LoadScene("Empty");
    runtime.Step(1.0 / 60);
    EXPECT_EQ(nav->navMesh(), nullptr);
}

// No provider or source exists, so the build has no input. The service keeps a null mesh and the
// log names the surface's object.
TEST_F(NavigationTest, SurfaceLogsWhyItHasNoNavmesh) {
    nav = &runtime.AddService<Navigation>(runtime);
    runtime.RegisterScene(
        "Bare", 1, [](Runtime& rt) { rt.CreateGameObject("NavSurface")->AddComponent<engine::NavMeshSurface>(); });
    runtime.LoadScene("Bare");
    runtime.Step(1.0 / 60);
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_TRUE(
        runtime.log().Contains("NavMeshSurface NavSurface: navmesh geometry is empty", engine::LogLevel::Error));
}

TEST_F(NavigationTest, SurfaceLoadsABakedNavmesh) {
    Install();
    const auto baked = nav->navMesh()->Save();
    // Clearing the service's mesh means that the one found later can only have come from the
    // surface. There is no geometry either, so the build succeeds through the baked bytes alone.
    nav->SetNavMesh(nullptr);
    auto* surface = runtime.CreateGameObject("NavSurface")->AddComponent<engine::NavMeshSurface>();
    surface->SetBakedData(baked);
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_EQ(nav->navMesh(), surface->navMesh().get());
    surface->SetBakedData({1, 2, 3});
    EXPECT_FALSE(surface->BuildNavMesh());
    EXPECT_TRUE(runtime.log().Contains("baked navmesh refused: not a baked navmesh", engine::LogLevel::Error));
}

}  // namespace
