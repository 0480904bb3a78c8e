/*
 * Records what callers ask of a navmesh agent and leaves planning and movement to the Navigation
 * service. The setters sanitise their input, store it and raise flags such as paramsDirty_,
 * destinationDirty_ and warpPending_ for the crowd's next step. A destination and a steering point
 * exclude each other, so setting one drops the other. Apart from Warp, no method here moves the
 * transform.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"

namespace engine {
namespace {

// NaN, infinities and negative values all become 0, so a speed of -2 is stored as 0.
float NonNegative(float v) {
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void NavMeshAgent::OnEnable() {
    Navigation* navigation = runtime().FindService<Navigation>();
    if (!navigation) {
        // Logged once per component, as OnEnable can run many times.
        if (!warnedMissingService_)
            runtime().log().Error("NavMeshAgent " + gameObject().Path() + ": the runtime has no Navigation service");
        warnedMissingService_ = true;
        return;
    }
    navigation->Register(*this);
    position_ = transform().position();
}

void NavMeshAgent::OnDisable() {
    if (navigation_) navigation_->Unregister(*this);
    navigation_ = nullptr;
}

void NavMeshAgent::SetDestination(Vec3 destination) {
    if (!Finite(destination)) {
        runtime().log().Warning("NavMeshAgent " + gameObject().Path() + ": destination is not finite");
        return;
    }
    // The same destination again keeps the route (callers may set it every frame).
    if (hasDestination_ && (destination - destination_).Length() < 1e-4f) return;
    destination_ = destination;
    hasDestination_ = true;
    steering_ = false;
    destinationDirty_ = true;
    pathPending_ = true;
    arrived_ = false;
}

void NavMeshAgent::SteerTowards(Vec3 point, float speed) {
    if (!Finite(point)) {
        runtime().log().Warning("NavMeshAgent " + gameObject().Path() + ": steering point is not finite");
        return;
    }
    // Must run before steering_ is set, because ResetPath clears that flag too. With no
    // destination it is skipped, so steering every frame does not raise destinationDirty_ each
    // time.
    if (hasDestination_) ResetPath();
    steering_ = true;
    steerPoint_ = point;
    steerSpeed_ = NonNegative(speed);
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    steering_ = false;
    destinationDirty_ = true;
    pathPending_ = false;
    arrived_ = false;
    status_ = NavPathStatus::Invalid;
    remaining_ = 0;
}

void NavMeshAgent::Warp(Vec3 position) {
    if (!Finite(position)) return;
    warpPending_ = true;
    warpTo_ = position;
    if (updatePosition_) transform().SetPosition(position);
}

void NavMeshAgent::SetSpeed(float speed) {
    speed_ = NonNegative(speed);
    Touch();
}

void NavMeshAgent::SetMaxSpeed(float maxSpeed) {
    maxSpeed_ = NonNegative(maxSpeed);
    Touch();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    acceleration_ = NonNegative(acceleration);
    Touch();
}

void NavMeshAgent::SetRadius(float radius) {
    // The floor of 0.01 also replaces zero and non-finite input, which NonNegative has turned into
    // 0.
    radius_ = std::max(NonNegative(radius), 0.01f);
    Touch();
}

void NavMeshAgent::SetHeight(float height) {
    height_ = std::max(NonNegative(height), 0.01f);
    Touch();
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    stoppingDistance_ = NonNegative(distance);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == isStopped_) return;
    isStopped_ = stopped;
    if (stopped) {
        stopApplied_ = false;
    } else if (hasDestination_ && !arrived_) {
        // Walking on asks for the route again; an agent that has already arrived is left standing.
        destinationDirty_ = true;
    }
}

void NavMeshAgent::SetObstacleAvoidance(bool on) {
    avoidance_ = on;
    Touch();
}

float NavMeshAgent::remainingDistance() const {
    // The stored distance serves while it is marked exact or no service is attached; otherwise the
    // service works it out on demand.
    if (remainingExact_ || !navigation_) return remaining_;
    return navigation_->ExactRemainingDistance(*this);
}

}  // namespace engine
