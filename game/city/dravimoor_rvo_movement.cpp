/*
 * Walks an enemy along planned paths. MoveToPosition and MoveToPlayer just record a target and
 * clear the repath time; Update then requests a path, whose callback fills path_, and on later
 * frames steers the agent along it. LateUpdate turns the object to the agent's velocity and sets
 * its height on the ground. Stop drops the target, the path and the pending request together, so
 * walking again takes a new MoveTo call.
 */
#include "game/city/dravimoor_rvo_movement.h"

#include <algorithm>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"

namespace vexor {

namespace {

float FlatDistance(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

/// The point `ahead` further along the segment a-b than the agent's projection onto it, clamped to the segment.
engine::Vec3 PointAhead(engine::Vec3 a, engine::Vec3 b, engine::Vec3 agent, float ahead) {
    const engine::Vec3 ab = b - a;
    const float length = ab.Length();
    // A segment this short has no usable direction, and dividing by its length would give garbage.
    if (length < 1e-5f) return b;
    const engine::Vec3 along = ab / length;
    // On a segment from x 0 to x 10 with ahead 1, an agent at x 4 gets the point at x 5, while one
    // at x 9.5 gets the end, x 10.
    const float t = std::clamp(engine::Dot(agent - a, along) + ahead, 0.0f, length);
    return a + along * t;
}

}  // namespace

void DravimoorRVOMovement::Awake() {
    if (!agent) agent = gameObject().GetComponent<engine::NavMeshAgent>();
    if (!agent) agent = gameObject().AddComponent<engine::NavMeshAgent>();
    if (!animator) animator = gameObject().GetComponentInChildren<engine::Animator>(true);
}

void DravimoorRVOMovement::OnDisable() {
    CancelRequest();
    path_.clear();
    hasTarget_ = chasing_ = false;
    nextRepath_ = 0;
}

void DravimoorRVOMovement::OnDestroy() {
    CancelRequest();
}

// The request's callback captures this, so a pending request must be cancelled before the
// component is disabled or destroyed.
void DravimoorRVOMovement::CancelRequest() {
    if (pending_) pending_->Cancel();
    pending_.reset();
}

void DravimoorRVOMovement::MoveToPosition(engine::Vec3 position) {
    point_ = position;
    chased_.reset();
    chasing_ = false;
    hasTarget_ = true;
    // Zero makes the next repath due at once. If a request is still pending, Update waits for it
    // and then plans again for the new target.
    nextRepath_ = 0;
}

void DravimoorRVOMovement::MoveToPlayer(const std::shared_ptr<engine::GameObject>& target) {
    chased_ = target;
    chasing_ = target != nullptr;
    hasTarget_ = chasing_;
    nextRepath_ = 0;
}

engine::Vec3 DravimoorRVOMovement::TargetPosition() const {
    if (chasing_)
        if (auto target = chased_.lock()) return target->transform().position() + playerOffset;
    return point_;
}

void DravimoorRVOMovement::Stop() {
    hasTarget_ = chasing_ = false;
    chased_.reset();
    CancelRequest();
    path_.clear();
    waypoint_ = 0;
    Stand();
}

void DravimoorRVOMovement::SetCanMove(bool canMove) {
    canMove_ = canMove;
    // Allowing movement again does not bring back the target that Stop cleared.
    if (!canMove) Stop();
}

void DravimoorRVOMovement::Stand() {
    if (agent && agent->isActiveAndEnabled()) agent->ResetPath();
    SetMovementAnimation(0);
}

void DravimoorRVOMovement::SetMovementAnimation(float speed) {
    // Speeds below 1 count as standing: 0.8 reaches the animator as 0 and stops the dust.
    const bool moving = speed >= 1;
    if (animator && animator->isActiveAndEnabled()) {
        // The id is looked up on the first use with an active animator; a negative result other
        // than -2 is kept and skips the float from then on.
        if (movementId_ == -2) movementId_ = animator->ParameterId("CharaMovement");
        if (movementId_ >= 0) animator->SetFloat(movementId_, moving ? speed : 0.0f);
    }
    if (dustParticle) {
        if (moving && !dustParticle->isPlaying())
            dustParticle->Play();
        else if (!moving && dustParticle->isPlaying())
            dustParticle->Stop();
    }
}

void DravimoorRVOMovement::RequestPath() {
    auto* navigation = runtime().FindService<engine::Navigation>();
    if (!navigation) return;
    auto* random = runtime().FindService<engine::Random>();
    const float jitter = random ? random->Value() : 0.5f;
    // The random part keeps enemies from all planning on the same frame. With repathRate 1 a value
    // of 0.2 gives 0.7 s; without a random service the interval is exactly repathRate.
    nextRepath_ = runtime().time().time + repathRate * (jitter + 0.5f);
    const engine::Vec3 from = agent ? agent->nextPosition() : transform().position();
    pending_ = navigation->RequestPath(from, TargetPosition(), [this](const engine::NavPathRequest& request) {
        pending_.reset();
        if (!request.Succeeded()) {
            // The target is kept after a failure, so the enemy stands until the next repath time
            // and then tries again.
            path_.clear();
            runtime().log().Warning("path error " + request.path().message);
            return;
        }
        path_ = request.path().corners;
        waypoint_ = 0;
    });
}

void DravimoorRVOMovement::Update() {
    if (!canMove_ || !hasTarget_ || !agent) return;
    if (chasing_ && chased_.expired()) {
        Stop();
        return;
    }
    if (runtime().time().time >= nextRepath_ && !pending_) {
        RequestPath();
        return;
    }
    if (path_.empty()) {
        Stand();
        return;
    }
    const engine::Vec3 here = transform().position();
    if (chasing_) {
        const engine::Vec3 target = TargetPosition();
        // The distance is taken to the offset position, but the turn below faces the target
        // itself, so enemies with different offsets all look at it.
        if (FlatDistance(here, target) <= stopDistanceFromTarget) {
            if (auto chased = chased_.lock()) {
                const engine::Vec3 look = chased->transform().position() - here;
                if (look.x * look.x + look.z * look.z > 1e-6f)
                    transform().SetRotation(engine::Quat::LookRotation({look.x, 0, look.z}));
            }
            Stand();
            return;
        }
    }
    // Skips corners already reached. The last one is never passed, which keeps waypoint_ a valid
    // index.
    while (waypoint_ + 1 < path_.size() && FlatDistance(here, path_[waypoint_]) < moveNextDist)
        ++waypoint_;
    // The first corner has no predecessor, so its segment starts at the enemy.
    const engine::Vec3 from = waypoint_ > 0 ? path_[waypoint_ - 1] : here;
    const engine::Vec3 point = PointAhead(from, path_[waypoint_], here, moveNextDist);
    float remaining = engine::Distance(here, point) + engine::Distance(point, path_[waypoint_]);
    for (std::size_t i = waypoint_ + 1; i < path_.size(); ++i)
        remaining += engine::Distance(path_[i - 1], path_[i]);
    // With slowdownDistance 1 and maxSpeed 3, half a unit left gives speed 1.5. A slowdownDistance
    // of 0 means full speed to the end and avoids the division.
    const float speed = engine::Clamp01(slowdownDistance > 0 ? remaining / slowdownDistance : 1.0f) * maxSpeed;
    agent->SteerTowards(point, speed);
    SetMovementAnimation(speed);
}

void DravimoorRVOMovement::LateUpdate() {
    if (!agent) return;
    const float dt = runtime().time().deltaTime;
    if (dt <= 0) return;
    const engine::Vec3 velocity = agent->velocity();
    const engine::Vec3 flat{velocity.x, 0, velocity.z};
    // Slow drift, as when the crowd nudges a standing enemy, does not turn it. The turn closes a
    // share of the remaining angle: 5 * 0.02 s is a tenth per frame.
    if (flat.Length() > 1)
        transform().SetRotation(
            engine::Quat::Slerp(transform().rotation(), engine::Quat::LookRotation(flat), rotationSpeed * dt));
    if (groundMask == 0) return;
    auto* physics = runtime().FindService<engine::PhysicsWorld>();
    if (!physics) return;
    const engine::Vec3 here = transform().position();
    // Starting 1 above the feet and reaching 2 down, the ray finds ground up to 1 unit above or
    // below the present height.
    if (const auto hit = physics->Raycast(here + engine::Vec3{0, 1, 0}, {0, -1, 0}, 2, groundMask,
                                          engine::QueryTriggerInteraction::Ignore))
        transform().SetPosition({here.x, hit->point.y, here.z});
}

}  // namespace vexor
