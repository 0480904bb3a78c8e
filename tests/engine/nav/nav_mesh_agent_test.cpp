/*
 * Walks navmesh agents over small levels in fixed time steps and checks where they get to, how
 * near they come to each other and what state they report. World builds the mesh and gives it to
 * the navigation service before an agent is spawned. The tests then set destinations, step the
 * runtime and read the agents back. Several of them run the same scene with and without a focus
 * point.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"
#include "nav_test_level.h"

namespace {

using engine::Navigation;
using engine::NavMeshAgent;
using engine::NavPathStatus;
using engine::Runtime;
using engine::Vec3;
using navtest::HorizontalDistance;

// Thirty steps make one simulated second at time scale 1, so Run(30) is a second of walking.
constexpr double kFrame = 1.0 / 30;

/// A fresh runtime with the navigation service on a level of the given geometry.
struct World {
    Runtime runtime;
    // Must stay declared after runtime: members are initialised in declaration order, and the
    // constructor calls AddService on runtime to bind this reference.
    Navigation& nav;

    explicit World(const engine::NavGeometry& geometry, engine::NavigationSettings settings = {})
        : nav(runtime.AddService<Navigation>(runtime, settings)) {
        auto build = engine::NavMesh::Build(geometry, navtest::SmallLevelSettings());
        // ASSERT_TRUE cannot be used in a constructor, so a failed build is recorded as a failure
        // and construction goes on.
        EXPECT_TRUE(build) << build.error;
        nav.SetNavMesh(build.mesh);
    }

    NavMeshAgent* Spawn(Vec3 at, float radius = 0.4f) {
        // The number is the agent's index, so the first is Agent0 and the second Agent1; the test
        // for a missing navmesh looks for that name in the log.
        auto* object = runtime.CreateGameObject("Agent" + std::to_string(agents.size()));
        // The object is placed before the component is added, so the agent does not start out at
        // the default position.
        object->transform().SetPosition(at);
        auto* agent = object->AddComponent<NavMeshAgent>();
        agent->SetRadius(radius);
        agents.push_back(agent);
        return agent;
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            runtime.Step(kFrame);
    }

    // Plain pointers in spawn order; the agents belong to their game objects in the runtime.
    std::vector<NavMeshAgent*> agents;
};

/// Fifty agents on a circle, each heading for the point opposite: they all meet in the middle.
void SpawnCircleSwap(World& world, int count, float circle) {
    for (int i = 0; i < count; ++i) {
        // Spreads the agents evenly: with a count of 4 the angles are 0, 90, 180 and 270 degrees,
        // and agent 0 walks from (circle, 0, 0) to (-circle, 0, 0).
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
        NavMeshAgent* agent = world.Spawn({circle * std::cos(a), 0, circle * std::sin(a)});
        agent->SetDestination({-circle * std::cos(a), 0, -circle * std::sin(a)});
    }
}

/// Settings under which the focus applies to a crowd of any size.
engine::NavigationSettings FocusAlways() {
    engine::NavigationSettings settings;
    settings.focusMinAgents = 0;
    return settings;
}

// One run of the crowd test; without a focus value SetFocus is not called at all.
struct CrowdCase {
    const char* label;
    engine::NavigationSettings settings;
    std::optional<Vec3> focus;
};

/// The defaults; the costliest crowd settings (every agent shortcuts its path every frame, looks farther and samples
/// finer); a focus far off, so every agent avoids at the far quality and steps in turns; and a small focus in the
/// middle, which the agents walk into and out of.
std::vector<CrowdCase> CrowdSettingsCases() {
    engine::NavigationSettings fine;
    fine.avoidanceQuality = engine::NavAvoidanceQuality::High;
    fine.collisionQueryRadii = 8.0f;
    fine.pathOptimizationInterval = 1;
    engine::NavigationSettings middle = FocusAlways();
    // Well inside the starting circle of 12, so the agents set out beyond the focus and cross it
    // on the way.
    middle.focusRadius = 4;
    return {{"defaults", {}, {}},
            {"fine", fine, {}},
            {"far from the focus", {}, Vec3{100, 0, 100}},
            {"through the focus", middle, Vec3{0, 0, 0}}};
}

TEST(NavMeshAgentCrowd, FiftyAgentsReachTheirGoalsWithoutOverlapping) {
    for (const auto& [label, settings, focus] : CrowdSettingsCases()) {
        SCOPED_TRACE(label);
        World world(navtest::Level(40), settings);
        if (focus) world.nav.SetFocus(*focus);
        SpawnCircleSwap(world, 50, 12);
        // Two agents of radius 0.4 touch when their centres are 0.8 apart; the tolerance lets them
        // squeeze to 0.6 before the test fails.
        const float radius = 0.4f, tolerance = 0.2f;
        // Larger than any distance on the level, so the first pair measured replaces it.
        float closest = 1e9f;
        int frames = 0;
        const auto allArrived = [&] {
            return std::all_of(world.agents.begin(), world.agents.end(), [](auto* a) { return a->arrived(); });
        };
        // Gives up after 2400 frames, which is 80 simulated seconds. The counter lives outside the
        // loop so that the failure message can report it.
        for (; frames < 2400 && !allArrived(); ++frames) {
            world.runtime.Step(kFrame);
            // Measured after each step, because the crush comes in the middle of the walk and
            // would not show in the final positions. Starting j at i + 1 takes each pair once:
            // 1225 pairs for 50 agents.
            for (std::size_t i = 0; i < world.agents.size(); ++i)
                for (std::size_t j = i + 1; j < world.agents.size(); ++j)
                    closest = std::min(closest, HorizontalDistance(world.agents[i]->transform().position(),
                                                                   world.agents[j]->transform().position()));
        }
        EXPECT_TRUE(allArrived()) << "after " << frames << " frames";
        EXPECT_GE(closest, 2 * radius - tolerance);
        for (NavMeshAgent* agent : world.agents) {
            EXPECT_LT(HorizontalDistance(agent->transform().position(), agent->destination()), 0.3f);
            EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
        }
    }
}

TEST(NavMeshAgentCrowd, SameInputsGiveTheSamePositions) {
    for (const bool focus : {false, true}) {
        SCOPED_TRACE(focus ? "with a focus" : "without a focus");
        // Each call builds its own World, so nothing carries over from the first run to the
        // second.
        const auto run = [focus] {
            engine::NavigationSettings settings = FocusAlways();
            settings.focusRadius = 5;
            // The block covers the middle 4 m by 4 m of the ground, so the crowd has to go round
            // it as well as round each other.
            World world(navtest::Level(40, {{{0, 2, 0}, {2, 2, 2}}}), settings);
            if (focus) world.nav.SetFocus({6, 0, 0});
            SpawnCircleSwap(world, 24, 10);
            world.Run(150);
            std::vector<Vec3> positions;
            for (auto* agent : world.agents)
                positions.push_back(agent->transform().position());
            return positions;
        };
        const auto first = run();
        const auto second = run();
        // Stops here on a mismatch, since the loop below indexes both lists by the size of the
        // first.
        ASSERT_EQ(first.size(), second.size());
        // Compared without a tolerance: a difference in the last bit counts as a failure.
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i], second[i]) << "agent " << i;
    }
}

TEST(NavMeshAgentCrowd, ACrowdNoLargerThanTheFocusMinimumIgnoresTheFocus) {
    const auto run = [](bool focus) {
        World world(navtest::Level(40));
        if (focus) world.nav.SetFocus({200, 0, 0});
        // Takes the count from default settings, the same ones this World runs with, so the crowd
        // is exactly at the limit. One agent more would be a different case.
        SpawnCircleSwap(world, engine::NavigationSettings{}.focusMinAgents, 10);
        world.Run(120);
        std::vector<Vec3> positions;
        for (auto* agent : world.agents)
            positions.push_back(agent->transform().position());
        return positions;
    };
    // The focus lies at x = 200, far outside the ground that ends at x = 20, so if it were
    // applied, the whole crowd would count as far away.
    EXPECT_EQ(run(false), run(true));
}

TEST(NavMeshAgentCrowd, NothingMovesAtTimeScaleZero) {
    World world(navtest::Level(20));
    NavMeshAgent* agent = world.Spawn({-5, 0, 0});
    agent->SetDestination({5, 0, 0});
    world.Run(30);
    const Vec3 before = agent->transform().position();
    ASSERT_GT(before.x, -5 + 0.5f) << "walking";
    // The runtime is still stepped 30 times while paused; just the scaled time stands still.
    world.runtime.time().timeScale = 0;
    world.Run(30);
    // An exact comparison, since even a tiny drift while paused would add up.
    EXPECT_EQ(agent->transform().position(), before);
    EXPECT_EQ(agent->movement(), Vec3{});
    world.runtime.time().timeScale = 1;
    // A single frame must already show progress, so the pause may not cost the agent its
    // destination.
    world.Run(1);
    EXPECT_GT(agent->transform().position().x, before.x);
}

TEST(NavMeshAgentCrowd, WalksRoundAWallAndStopsAtTheStoppingDistance) {
    // Covers x from -0.5 to 0.5 and z from -6 to 6 on a ground that ends at 10, which leaves a gap
    // of 4 m at either end.
    const navtest::Block wall{{0, 2, 0}, {0.5f, 2, 6}};
    World world(navtest::Level(20, {wall}));
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    agent->SetStoppingDistance(1.0f);
    agent->SetDestination({6, 0, 0});
    // Setting a destination does not find the path at once; the next step does that, so the path
    // getters are read after Run(1).
    EXPECT_TRUE(agent->pathPending());
    world.Run(1);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    // The straight line is 12 m, while the way past the wall's corners at z = 6 is about 17.3 m,
    // so a limit of 13 tells the two apart.
    EXPECT_GT(agent->remainingDistance(), 12.0f + 1.0f) << "round the wall, not through it";
    for (int i = 0; i < 600 && !agent->arrived(); ++i) {
        world.Run(1);
        // Both ends are the same point, so this tests one position. The margin of 0.1 lets the
        // agent's centre reach 0.1 m into the wall before the test fails.
        ASSERT_FALSE(
            navtest::SegmentEntersFootprint(agent->transform().position(), agent->transform().position(), wall, 0.1f));
    }
    ASSERT_TRUE(agent->arrived());
    EXPECT_LE(agent->remainingDistance(), 1.0f + 1e-3f);
    world.Run(60);
    // Two more seconds pass after arrival, and the agent must still be about 1 m short of the goal
    // instead of creeping on.
    EXPECT_NEAR(HorizontalDistance(agent->transform().position(), {6, 0, 0}), 1.0f, 0.25f) << "stands once arrived";
}

TEST(NavMeshAgentCrowd, StopResumeAndReset) {
    World world(navtest::Level(20));
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    agent->SetDestination({6, 0, 0});
    world.Run(20);
    // Stopping keeps the path, so clearing the flag is enough to walk on, whereas ResetPath
    // further down drops the path for good.
    agent->SetIsStopped(true);
    world.Run(30);  // decelerates, then stands
    const Vec3 stopped = agent->transform().position();
    world.Run(10);
    // Compares two positions ten frames apart once the agent has slowed down, so the braking
    // distance does not matter.
    EXPECT_LT(HorizontalDistance(agent->transform().position(), stopped), 1e-3f);
    EXPECT_TRUE(agent->hasPath());
    agent->SetIsStopped(false);
    world.Run(30);
    EXPECT_GT(agent->transform().position().x, stopped.x + 1.0f);
    agent->ResetPath();
    world.Run(30);
    const Vec3 reset = agent->transform().position();
    world.Run(10);
    EXPECT_LT(HorizontalDistance(agent->transform().position(), reset), 1e-3f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST(NavMeshAgentCrowd, UnreachableAndOffMeshDestinations) {
    engine::NavGeometry islands;
    // The islands cover x from -10 to -2 and from 2 to 10, with their tops at y = 0 and a gap of 4
    // m between them.
    islands.AddBox({-6, -0.5f, 0}, {4, 0.5f, 4});
    islands.AddBox({6, -0.5f, 0}, {4, 0.5f, 4});
    World world(islands);
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    agent->SetDestination({6, 0, 0});
    world.Run(120);
    // The goal is on the mesh but cannot be reached, so the agent gets a path to the near edge.
    // That edge is at -2 less the 0.4 agent radius, about -2.4, which fits the limits of -3 and
    // -1.5.
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
    EXPECT_GT(agent->transform().position().x, -3.0f) << "walks to the nearest reachable point";
    EXPECT_LT(agent->transform().position().x, -1.5f) << "but stays on its island";

    // This point is 30 m beyond the second island, with no mesh near it, so there is no path at
    // all, not even a partial one.
    agent->SetDestination({40, 0, 0});
    world.Run(1);
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Invalid);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(
        world.runtime.log().Contains("destination (40.00, 0.00, 0.00) is off the navmesh", engine::LogLevel::Warning));
}

TEST(NavMeshAgentCrowd, KinematicBodyAppliesTheReportedMovement) {
    World world(navtest::Level(20));
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    // From here on the agent reports its movement and the test moves the transform, as a physics
    // body would.
    agent->SetUpdatePosition(false);
    agent->SetDestination({6, 0, 0});
    const Vec3 start = agent->transform().position();
    // The body applies the movement after each step; the agent itself never touches the transform.
    Vec3 body = start;
    for (int i = 0; i < 30; ++i) {
        world.Run(1);
        // Checked before the movement is applied: the transform must still be where the test put
        // it in the previous round.
        EXPECT_EQ(agent->transform().position(), body) << "frame " << i;
        body = body + agent->movement();
        agent->transform().SetPosition(body);
    }
    EXPECT_GT(body.x - start.x, 1.0f);
    EXPECT_LT(HorizontalDistance(body, agent->nextPosition()), 1e-4f);

    // A body held back (by a wall the navmesh does not know) pulls the agent back to it.
    for (int i = 0; i < 30; ++i)
        world.Run(1);
    // The body has stood still for a second. An agent running on alone would be far ahead by now;
    // it has to stay within 0.4 + 0.2 = 0.6 m.
    EXPECT_LT(HorizontalDistance(agent->nextPosition(), body), agent->radius() + 0.2f);
}

TEST(NavMeshAgentCrowd, ATransformMovedFromOutsideIsTakenUp) {
    World world(navtest::Level(20));
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    agent->SetDestination({6, 0, 5});
    world.Run(20);
    // Knocked back 3 m; the agent goes on from there.
    const Vec3 knocked = agent->transform().position() + Vec3{-3, 0, 0};
    agent->transform().SetPosition(knocked);
    world.Run(1);
    // One step later the agent must be near the new place and not pulled back to where it was; 0.3
    // m leaves room for that step's walking.
    EXPECT_LT(HorizontalDistance(agent->transform().position(), knocked), 0.3f);
    agent->Warp({0, 0, -6});
    world.Run(1);
    EXPECT_LT(HorizontalDistance(agent->transform().position(), {0, 0, -6}), 0.3f);
    // No destination is set after the warp, so arriving shows that the old one outlives both
    // moves.
    for (int i = 0; i < 600 && !agent->arrived(); ++i)
        world.Run(1);
    EXPECT_TRUE(agent->arrived());
}

TEST(NavMeshAgentCrowd, JoinsWhenEnabledAndLeavesWhenDisabled) {
    World world(navtest::Level(20));
    NavMeshAgent* agent = world.Spawn({-6, 0, 0});
    // The ground ends at 10, so this agent has no navmesh under it.
    NavMeshAgent* lost = world.Spawn({60, 0, 60});
    world.Run(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_TRUE(world.runtime.log().Contains("NavMeshAgent Agent1: no navmesh near", engine::LogLevel::Warning));
    agent->SetDestination({6, 0, 0});
    world.Run(5);
    agent->gameObject().SetActive(false);
    // The one still counted is the lost agent, which stays registered although it is off the mesh.
    EXPECT_EQ(world.nav.AgentCount(), 1u);
    const Vec3 parked = agent->transform().position();
    world.Run(10);
    EXPECT_EQ(agent->transform().position(), parked);
    // The destination is not set again; it has to survive the time spent disabled.
    agent->gameObject().SetActive(true);
    world.Run(10);
    EXPECT_GT(agent->transform().position().x, parked.x) << "back in the crowd, still heading for its destination";
}

TEST(NavMeshAgentCrowd, HeadOnAgentsSteerRoundEachOther) {
    for (const bool farOff : {false, true}) {
        SCOPED_TRACE(farOff ? "far from the focus" : "without a focus");
        World world(navtest::Level(20));
        if (farOff) world.nav.SetFocus({200, 0, 0});
        NavMeshAgent* a = world.Spawn({-6, 0, 0});
        NavMeshAgent* b = world.Spawn({6, 0, 0});
        a->SetDestination({6, 0, 0});
        b->SetDestination({-6, 0, 0});
        float closest = 1e9f;
        // At most 300 frames, so both have 10 simulated seconds for their 12 m and the detour.
        for (int i = 0; i < 300 && !(a->arrived() && b->arrived()); ++i) {
            world.Run(1);
            closest = std::min(closest, HorizontalDistance(a->transform().position(), b->transform().position()));
        }
        EXPECT_TRUE(a->arrived() && b->arrived());
        // Contact is at 0.8, twice the radius; 0.1 m of overlap is tolerated.
        EXPECT_GE(closest, 0.7f);
    }
}

TEST(NavMeshAgentCrowd, SteeringGoesStraightForThePointAndRoundOthers) {
    for (const bool farOff : {false, true}) {
        SCOPED_TRACE(farOff ? "far from the focus" : "without a focus");
        World world(navtest::Level(20));
        if (farOff) world.nav.SetFocus({200, 0, 0});
        NavMeshAgent* walker = world.Spawn({-6, 0, 0});
        // Stands 0.1 m beside the walker's straight line, so a walker that did not steer would run
        // into it.
        NavMeshAgent* bystander = world.Spawn({0, 0, 0.1f});
        // Set first so that the checks below can show that steering throws it away.
        walker->SetDestination({6, 0, 6});
        world.Run(1);
        float closest = 1e9f;
        // Runs all 240 frames without an early exit, so the walker must also hold still at the
        // point once it is there.
        for (int i = 0; i < 240; ++i) {
            walker->SteerTowards({6, 0, 0}, 2.0f);
            world.Run(1);
            EXPECT_LE(walker->velocity().Length(), walker->maxSpeed() + 1e-3f);
            closest = std::min(closest,
                               HorizontalDistance(walker->transform().position(), bystander->transform().position()));
        }
        EXPECT_FALSE(walker->hasDestination()) << "steering replaces the destination";
        EXPECT_FALSE(walker->hasPath());
        EXPECT_TRUE(walker->isSteering());
        EXPECT_LT(HorizontalDistance(walker->transform().position(), {6, 0, 0}), 0.1f)
            << "reaches the point, not past it";
        EXPECT_LT(walker->remainingDistance(), 0.1f);
        EXPECT_GE(closest, 0.7f) << "steered round the agent standing in its way";
        // ResetPath ends steering too, even though there is no path to drop.
        walker->ResetPath();
        world.Run(30);
        EXPECT_FALSE(walker->isSteering());
        EXPECT_LT(walker->velocity().Length(), 0.05f);
    }
}

}  // namespace
