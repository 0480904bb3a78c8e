#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
class NavPathRequest;
class ParticleSystem;
}  // namespace engine

namespace vexor {

/// An enemy's walking: it plans a path to its target (a point, or a transform plus `playerOffset`) with the
/// navigation service, re-planning every 0.5 to 1.5 x `repathRate`, follows the path's waypoints a point ahead at a
/// time and hands that point to its crowd agent, which steers round the other enemies. It slows down within
/// `slowdownDistance` of the path's end, stands within `stopDistanceFromTarget` of a chased target (facing it),
/// turns towards where the crowd moved it and keeps to the ground under it (`groundMask`, none: no ground test).
/// The animator float "CharaMovement" and the dust particle follow the speed.
class DravimoorRVOMovement : public engine::Component {
public:
    float stopDistanceFromTarget = 1;
    float repathRate = 1;
    float moveNextDist = 1;
    float slowdownDistance = 1;
    float maxSpeed = 3;
    float rotationSpeed = 5;
    engine::LayerMask groundMask = 0;
    engine::Vec3 playerOffset;

    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    engine::ParticleSystem* dustParticle = nullptr;

    void MoveToPosition(engine::Vec3 position);
    void MoveToPlayer(const std::shared_ptr<engine::GameObject>& target);
    /// Stands: no path, "CharaMovement" 0, waypoint index 0.
    void Stop();
    /// Disallowing also stops the walking.
    void SetCanMove(bool canMove);
    bool canMove() const { return canMove_; }
    bool hasPath() const { return !path_.empty(); }
    bool chasing() const { return chasing_; }
    /// Where it is heading now (the chased transform plus the offset, or the point).
    engine::Vec3 TargetPosition() const;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    void RequestPath();
    void Stand();
    void SetMovementAnimation(float speed);
    void CancelRequest();

    bool canMove_ = true;
    bool hasTarget_ = false;
    bool chasing_ = false;
    engine::Vec3 point_;
    std::weak_ptr<engine::GameObject> chased_;
    std::vector<engine::Vec3> path_;
    std::size_t waypoint_ = 0;
    double nextRepath_ = 0;
    std::shared_ptr<engine::NavPathRequest> pending_;
    int movementId_ = -2;  ///< The animator's "CharaMovement" id; -2 until looked up.
};

}  // namespace vexor
