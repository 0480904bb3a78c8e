#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_path_request.h"

struct dtCrowdAgent;

namespace engine {

class NavMeshAgent;
class Runtime;

/// How finely the crowd samples velocities when agents avoid each other; finer costs more per agent.
enum class NavAvoidanceQuality { Low, Medium, Good, High };

struct NavigationSettings {
    /// Search iterations spent on queued path requests per frame (one iteration visits one polygon).
    int pathIterationsPerFrame = 4096;
    /// Crowd capacity; agents past it stay where they are, with a warning.
    int maxAgents = 256;
    /// The largest agent radius the crowd's neighbour grid is sized for.
    float maxAgentRadius = 1.0f;
    NavAvoidanceQuality avoidanceQuality = NavAvoidanceQuality::Medium;
    /// How far each agent looks for neighbours and walls to steer around, in multiples of its radius. A shorter
    /// range costs less per frame (fewer walls to sample against, smaller polygon searches) but lets agents notice
    /// each other later; the crowd refreshes an agent's walls once it has moved a quarter of this range.
    float collisionQueryRadii = 4.0f;
    /// How far along its corridor an agent looks for a straighter way to its next corner, in multiples of its radius.
    float pathOptimizationRadii = 30.0f;
    /// Frames between one agent's looks for a straighter way (1: every frame). The agents take turns by their place
    /// in the crowd, so the same number look each frame and a replay looks at the same frames.
    int pathOptimizationInterval = 4;
    /// Whether agents re-plan the start of their corridor now and then (a bounded search, one agent at a time) to
    /// follow a shorter route than the first plan found.
    bool optimizeTopology = true;
    /// With a focus set (`Navigation::SetFocus`, the player for one), agents farther than this from it
    /// (horizontally, in metres) are far: they avoid each other at `farAvoidanceQuality` and take a full crowd step
    /// only every `farStepInterval` frames. Without a focus every agent gets the full step every frame.
    float focusRadius = 10.0f;
    /// How finely far agents sample velocities on their full steps.
    NavAvoidanceQuality farAvoidanceQuality = NavAvoidanceQuality::Low;
    /// Frames between a far agent's full steps (1: every frame). The far agents take turns by their place in the
    /// crowd; between its turns a far agent walks on at its last velocity along the navmesh, and the overlap passes
    /// still keep it apart from the others. Agents close to the end of their path, stopping or joining always take
    /// the full step.
    int farStepInterval = 4;
    /// The focus applies only to a crowd of more than this many agents: a small crowd is cheap at full quality
    /// everywhere (0: always).
    int focusMinAgents = 32;
};

/// The runtime's navigation: a service (`runtime.AddService<Navigation>(runtime)`) that holds the level's navmesh,
/// gathers level geometry, answers path requests through the frame loop and moves the crowd of `NavMeshAgent`s.
///
/// - Path requests are worked on in a BeforeUpdate frame hook, first come first served, within
///   `pathIterationsPerFrame`; their callbacks run from that hook.
/// - The crowd steps once per frame in an AfterUpdate hook (after `Update` and the routines, so destinations set
///   this frame count), on the scaled delta time; at time scale 0 nothing moves. Agents step in the order they were
///   enabled, so the same inputs give the same positions.
/// - Replacing the navmesh restarts the pending requests and puts every agent back on the new mesh.
class Navigation {
public:
    using GeometryProvider = std::function<void(NavGeometry&)>;

    explicit Navigation(Runtime& runtime, NavigationSettings settings = {});
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    const NavigationSettings& settings() const { return settings_; }

    // ---- the navmesh
    /// Installs a navmesh (null: none).
    void SetNavMesh(std::shared_ptr<NavMesh> mesh);
    NavMesh* navMesh() const { return mesh_.get(); }
    const std::shared_ptr<NavMesh>& sharedNavMesh() const { return mesh_; }

    /// Adds a source of level geometry (the static colliders, for one); answers an id for removal.
    int AddGeometryProvider(GeometryProvider provider);
    void RemoveGeometryProvider(int id);
    /// The providers' geometry in the order they were added, then that of every active `NavGeometrySource`.
    NavGeometry CollectGeometry() const;
    /// Collects the level geometry, builds a navmesh from it and installs it. A failure is logged as an error
    /// (and answered), and the navmesh in place stays.
    NavMeshBuild BuildNavMesh(const NavMeshBuildSettings& settings);

    // ---- paths
    /// Queues a path request; `onDone` runs when it completes (not when it is cancelled).
    std::shared_ptr<NavPathRequest> RequestPath(Vec3 start, Vec3 end,
                                                std::function<void(const NavPathRequest&)> onDone = {});
    std::size_t PendingPathRequests() const;

    // ---- the crowd
    /// Agents enabled and known to the service (in the crowd or waiting to join it).
    std::size_t AgentCount() const { return agents_.size(); }
    /// The point the crowd spends its full effort round (see `NavigationSettings::focusRadius`); set it each frame
    /// as it moves. It stays until replaced or cleared; a point that is not finite is ignored with a warning.
    void SetFocus(Vec3 point);
    void ClearFocus() { focus_.reset(); }
    std::optional<Vec3> focus() const { return focus_; }

    struct Impl;

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    float ExactRemainingDistance(const NavMeshAgent& agent) const;
    static bool Coasts(const NavMeshAgent& agent, const dtCrowdAgent& ag, float turnTime);
    void StepPaths();
    void StepCrowd();
    void Complete(NavPathRequest& request);
    void ResetCrowd();

    Runtime& runtime_;
    NavigationSettings settings_;
    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<int, GeometryProvider>> providers_;
    int nextProviderId_ = 1;
    std::vector<NavMeshAgent*> agents_;
    std::optional<Vec3> focus_;
    int pathHook_ = 0;
    int crowdHook_ = 0;
};

}  // namespace engine
