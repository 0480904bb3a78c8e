#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Navigation;

/// How far the agent's current route reaches.
enum class NavPathStatus : std::uint8_t {
    Complete,  ///< It ends at the destination.
    Partial,   ///< The destination cannot be reached; it ends at the nearest reachable point.
    Invalid,   ///< No route: no destination, or the destination is off the navmesh.
};

/// A crowd agent on the navmesh, moved by the `Navigation` service with local avoidance of the other agents.
///
/// Set a destination (a desired point) and a speed; each frame (on scaled time, not at time scale 0) the crowd
/// plans the route, steers round the other agents within `maxSpeed` and `acceleration`, and the agent then either
/// moves its transform (`updatePosition`, the default) or leaves it to a kinematic body, which moves to
/// `nextPosition()` (or by `movement()` each frame). Either way, a transform moved from outside (a knock-back, a
/// teleport, a body stopped by a wall) is taken as the agent's new position at the next step: at once with
/// `updatePosition`, and once it strays more than the agent's radius without it (so a body that applies the
/// movement a step late does not jitter).
///
/// The agent joins the crowd when enabled and a navmesh is there (or as soon as one is), at the nearest navmesh
/// point to its transform; off the navmesh it waits, with one warning. Setting values is cheap: changes reach the
/// crowd at its next step. Needs the `Navigation` service in the runtime (its absence is logged once).
class NavMeshAgent : public Component {
public:
    /// Where to go; planned at the next crowd step (`pathPending` until then). A destination off the navmesh is
    /// logged and leaves the agent without a path (`pathStatus` Invalid).
    void SetDestination(Vec3 destination);
    /// Local avoidance only: this frame the agent heads straight for `point` at `speed` (within `maxSpeed`, and no
    /// further than the point), steering round the other agents and along walls, without planning a route. For a
    /// caller that follows its own path and hands over the point ahead each frame; it replaces any destination.
    void SteerTowards(Vec3 point, float speed);
    /// Forgets the destination (or steering point): the agent slows to a stop.
    void ResetPath();
    /// Moves the agent to the navmesh point nearest `position` at once, keeping its destination.
    void Warp(Vec3 position);

    Vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    bool isSteering() const { return steering_; }

    /// The desired speed; the crowd never exceeds `maxSpeed`.
    float speed() const { return speed_; }
    void SetSpeed(float speed);
    float maxSpeed() const { return maxSpeed_; }
    void SetMaxSpeed(float maxSpeed);
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    /// The agent stops this far (along its path) from the destination, braking at its acceleration before it.
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    /// A stopped agent keeps its destination and path but slows to a stand; clearing it walks on.
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);
    /// Whether the agent steers round other agents ahead of time (on by default). Without it, agents that run into
    /// each other are still pushed apart, but only once they touch.
    bool obstacleAvoidance() const { return avoidance_; }
    void SetObstacleAvoidance(bool on);
    /// True: the agent moves its transform. False: it only reports `movement()`.
    bool updatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool update) { updatePosition_ = update; }

    /// The movement the crowd applied in the last step (zero in a frame without a step).
    Vec3 movement() const { return movement_; }
    /// The simulated position on the navmesh, after the last step.
    Vec3 nextPosition() const { return position_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 desiredVelocity() const { return desiredVelocity_; }
    /// The distance left along the path to its end (to the steering point when steering); 0 without either.
    float remainingDistance() const;
    /// A destination was set and its route is not planned yet.
    bool pathPending() const { return pathPending_; }
    bool hasPath() const { return hasDestination_ && status_ != NavPathStatus::Invalid; }
    NavPathStatus pathStatus() const { return status_; }
    /// The agent reached its destination (within the stopping distance) and stands.
    bool arrived() const { return arrived_; }
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Navigation;
    void Touch() { paramsDirty_ = true; }

    Navigation* navigation_ = nullptr;
    Vec3 destination_;
    float speed_ = 3.5f;
    float maxSpeed_ = 3.5f;
    float acceleration_ = 8.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;
    bool hasDestination_ = false;
    bool steering_ = false;
    Vec3 steerPoint_;
    float steerSpeed_ = 0;
    bool isStopped_ = false;
    bool avoidance_ = true;
    bool updatePosition_ = true;

    // Crowd state, kept by the service.
    int crowdIndex_ = -1;
    bool paramsDirty_ = true;
    bool destinationDirty_ = false;
    bool stopApplied_ = false;
    bool warpPending_ = false;
    Vec3 warpTo_;
    bool pathPending_ = false;
    bool arrived_ = false;
    bool remainingExact_ = true;
    bool coastReady_ = false;  ///< Took a crowd step since joining: far from the focus it may walk on between turns.
    bool warnedOffMesh_ = false;
    bool warnedMissingService_ = false;
    NavPathStatus status_ = NavPathStatus::Invalid;
    float remaining_ = 0;
    float appliedMaxSpeed_ = 0;
    Vec3 position_;
    Vec3 movement_;
    Vec3 velocity_;
    Vec3 desiredVelocity_;
};

}  // namespace engine
