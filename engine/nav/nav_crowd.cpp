// The crowd half of the Navigation service: agents joining, planning, stepping with avoidance, reporting back.

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_impl.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navigation_impl.h"

namespace engine {
namespace {

/// Below this the crowd's slow-down near the end would take long to close the last gap.
constexpr float kArrivalDistance = 0.05f;
constexpr unsigned char kAvoidanceFlags = DT_CROWD_OBSTACLE_AVOIDANCE;
/// The crowd's avoidance parameter sets: the full quality near the focus, the cheaper one beyond it.
constexpr unsigned char kNearAvoidance = 0;
constexpr unsigned char kFarAvoidance = 1;

dtObstacleAvoidanceParams AvoidanceParams(NavAvoidanceQuality quality) {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 3;
    switch (quality) {
        case NavAvoidanceQuality::Low:
            p.adaptiveDivs = 5;
            p.adaptiveDepth = 1;
            break;
        case NavAvoidanceQuality::Medium:
            p.adaptiveDivs = 5;
            p.adaptiveDepth = 2;
            break;
        case NavAvoidanceQuality::Good:
            break;
        case NavAvoidanceQuality::High:
            p.adaptiveRings = 3;
            break;
    }
    return p;
}

/// The crowd's update flags for an agent this frame: the visibility shortcut only on the agent's turn.
unsigned char UpdateFlags(const NavMeshAgent& agent, const NavigationSettings& settings, bool optimizeTurn) {
    unsigned char flags = DT_CROWD_ANTICIPATE_TURNS;
    if (optimizeTurn && settings.pathOptimizationRadii > 0) flags |= DT_CROWD_OPTIMIZE_VIS;
    if (settings.optimizeTopology) flags |= DT_CROWD_OPTIMIZE_TOPO;
    if (agent.obstacleAvoidance()) flags |= kAvoidanceFlags;
    return flags;
}

dtCrowdAgentParams AgentParams(const NavMeshAgent& agent, float maxSpeed, const NavigationSettings& settings,
                               unsigned char updateFlags, unsigned char avoidanceType) {
    dtCrowdAgentParams p{};
    p.radius = agent.radius();
    p.height = agent.height();
    p.maxAcceleration = agent.acceleration();
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = agent.radius() * settings.collisionQueryRadii;
    p.pathOptimizationRange = agent.radius() * settings.pathOptimizationRadii;
    p.separationWeight = 2.0f;
    p.updateFlags = updateFlags;
    p.obstacleAvoidanceType = avoidanceType;
    p.queryFilterType = 0;
    return p;
}

float HorizontalDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// Sorts a list that is nearly sorted already in about one pass.
template <class T, class Less>
void InsertionSort(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!less(items[i], items[i - 1])) continue;
        T item = items[i];
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

bool Planning(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

/// Whether a far agent off its turn may walk on at its velocity this step instead of taking the crowd's: only one
/// that has stepped in the crowd before, walks on the navmesh and holds a steady course — following a planned path
/// and farther from its end than the ground it covers until its next turn plus the crowd's slow-down, or steered
/// towards a point it does not reach before its next turn (so it never runs past either), or standing.
bool Navigation::Coasts(const NavMeshAgent& agent, const dtCrowdAgent& ag, float turnTime) {
    if (!agent.coastReady_ || agent.isStopped_ || ag.state != DT_CROWDAGENT_STATE_WALKING) return false;
    switch (ag.targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
            return !agent.arrived_ && ag.ncorners > 0 &&
                   agent.remaining_ > agent.stoppingDistance_ + 2 * ag.params.radius + ag.params.maxSpeed * turnTime;
        case DT_CROWDAGENT_TARGET_VELOCITY:
            return agent.steering_ && HorizontalDistance(agent.position_, agent.steerPoint_) >
                                          std::min(agent.steerSpeed_, agent.maxSpeed_) * turnTime;
        case DT_CROWDAGENT_TARGET_NONE:
            return dtVlenSqr(ag.vel) < 1e-4f;
        default:
            return false;
    }
}

/// The crowd separates touching agents from its neighbour lists, which a dense crowd truncates (it keeps the
/// nearest few of the first agents its grid query returns), so agents meeting head-on can pass through each
/// other. These passes find every overlapping pair with a sweep of their own, push each pair fully apart (each
/// agent its half), and keep the moved agents on the navmesh.
void OverlapResolver::Run(dtCrowd& crowd, const NavMesh::Impl& mesh) {
    constexpr int kPasses = 4;
    const int count = crowd.getAgentCount();
    // The agents stay in last step's order, which a step changes little, so keeping it sorted is cheap.
    moved.assign(static_cast<std::size_t>(count), 0);
    float reachMax = 0;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < agents.size(); ++k) {
        const int i = agents[k].index;
        const dtCrowdAgent* ag = i < count ? crowd.getAgent(i) : nullptr;
        if (!ag || !ag->active || moved[static_cast<std::size_t>(i)]) continue;
        moved[static_cast<std::size_t>(i)] = 1;  // listed
        agents[kept++] = {ag->npos[0], ag->npos[1], ag->npos[2], ag->params.radius, ag->params.height, i};
        reachMax = std::max(reachMax, 2 * ag->params.radius);
    }
    agents.resize(kept);
    for (int i = 0; i < count; ++i)
        if (const dtCrowdAgent* ag = crowd.getAgent(i); ag->active && !moved[static_cast<std::size_t>(i)]) {
            agents.push_back({ag->npos[0], ag->npos[1], ag->npos[2], ag->params.radius, ag->params.height, i});
            reachMax = std::max(reachMax, 2 * ag->params.radius);
        }
    if (agents.size() < 2) return;
    push.assign(static_cast<std::size_t>(count) * 2, 0.0f);
    std::fill(moved.begin(), moved.end(), 0);
    bool movedAny = false;
    for (int pass = 0; pass < kPasses; ++pass) {
        // Sweep along x: only agents closer than the largest reach in x can overlap. Ties go by crowd index, so
        // the order (and the pushes) do not depend on the order before.
        InsertionSort(agents, [](const Agent& a, const Agent& b) {
            return a.x < b.x || (a.x == b.x && a.index < b.index);
        });
        std::fill(push.begin(), push.end(), 0.0f);
        bool overlap = false;
        for (std::size_t m = 0; m < agents.size(); ++m) {
            const Agent& a = agents[m];
            const auto i = static_cast<std::size_t>(a.index);
            for (std::size_t n = m + 1; n < agents.size(); ++n) {
                const Agent& b = agents[n];
                const auto j = static_cast<std::size_t>(b.index);
                const float dx = a.x - b.x;
                if (-dx >= reachMax) break;
                const float dz = a.z - b.z;
                const float reach = a.radius + b.radius;
                const float d2 = dx * dx + dz * dz;
                // The crowd's own pass leaves slight overlaps; only real ones cost another pass.
                const float slop = 0.95f * reach;
                if (d2 >= slop * slop) continue;
                if (std::fabs(a.y - b.y) >= std::max(a.height, b.height)) continue;
                float nx = 1, nz = 0, d = std::sqrt(d2);
                if (d > 1e-4f) {
                    nx = dx / d;
                    nz = dz / d;
                } else {
                    d = 0;  // on top of each other: apart along x
                }
                const float half = (reach - d) * 0.5f;  // fully apart, not just out of the slop
                push[i * 2] += nx * half;
                push[i * 2 + 1] += nz * half;
                push[j * 2] -= nx * half;
                push[j * 2 + 1] -= nz * half;
                overlap = true;
            }
        }
        if (!overlap) break;
        for (Agent& a : agents) {
            const auto i = static_cast<std::size_t>(a.index);
            const float px = push[i * 2], pz = push[i * 2 + 1];
            if (px == 0 && pz == 0) continue;
            a.x += px;
            a.z += pz;
            moved[i] = 1;
            movedAny = true;
        }
    }
    if (!movedAny) return;
    for (const Agent& a : agents) {
        if (!moved[static_cast<std::size_t>(a.index)]) continue;
        dtCrowdAgent* ag = crowd.getEditableAgent(a.index);
        ag->npos[0] = a.x;
        ag->npos[2] = a.z;
        const float target[3] = {ag->npos[0], ag->npos[1], ag->npos[2]};
        ag->corridor.movePosition(target, mesh.query, &mesh.filter);
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
}

void Navigation::ResetCrowd() {
    impl_->Clear();
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->destinationDirty_ = agent->hasDestination_;
    }
    if (!mesh_) return;
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(settings_.maxAgents, settings_.maxAgentRadius, mesh_->impl().mesh)) {
        dtFreeCrowd(crowd);
        runtime_.log().Error("navigation: the crowd could not be created on the navmesh");
        return;
    }
    const dtObstacleAvoidanceParams near = AvoidanceParams(settings_.avoidanceQuality);
    crowd->setObstacleAvoidanceParams(kNearAvoidance, &near);
    const dtObstacleAvoidanceParams far = AvoidanceParams(settings_.farAvoidanceQuality);
    crowd->setObstacleAvoidanceParams(kFarAvoidance, &far);
    crowd->getEditableFilter(0)->setIncludeFlags(kNavWalkableFlag);
    impl_->crowd = crowd;
}

void Navigation::Register(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agent.navigation_ = this;
    agent.crowdIndex_ = -1;
    agent.paramsDirty_ = true;
    agent.destinationDirty_ = agent.hasDestination_;
    agents_.push_back(&agent);
}

void Navigation::Unregister(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.movement_ = {};
    agent.velocity_ = {};
    std::erase(agents_, &agent);
}

float Navigation::ExactRemainingDistance(const NavMeshAgent& agent) const {
    if (agent.crowdIndex_ < 0 || !impl_->crowd || !mesh_) return agent.remaining_;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return agent.remaining_;
    const dtPathCorridor& corridor = ag->corridor;
    std::vector<float>& corners = impl_->corners;
    corners.resize(static_cast<std::size_t>(kNavMaxCorners) * 3);
    int count = 0;
    const dtStatus status = mesh_->impl().query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                                                  corridor.getPathCount(), corners.data(), nullptr,
                                                                  nullptr, &count, kNavMaxCorners);
    if (dtStatusFailed(status) || count == 0) return agent.remaining_;
    float length = 0;
    Vec3 at = ToVec3(ag->npos);
    for (int i = 0; i < count; ++i) {
        const Vec3 next = ToVec3(&corners[static_cast<std::size_t>(i) * 3]);
        length += (next - at).Length();
        at = next;
    }
    return length;
}

void Navigation::StepCrowd() {
    for (NavMeshAgent* agent : agents_)
        agent->movement_ = {};
    dtCrowd* crowd = impl_->crowd;
    const float dt = runtime_.time().deltaTime;
    if (!crowd || !mesh_ || !(dt > 0) || agents_.empty()) return;
    const NavMesh::Impl& mesh = mesh_->impl();
    const Vec3 extents = mesh_->settings().queryHalfExtents;
    const Vec3 zero{};
    const auto interval = static_cast<unsigned>(settings_.pathOptimizationInterval);
    const unsigned frame = impl_->crowdFrame++;
    const auto farInterval = static_cast<unsigned>(settings_.farStepInterval);
    const bool focused = focus_ && agents_.size() > static_cast<std::size_t>(settings_.focusMinAgents);
    std::vector<int>& coasting = impl_->coasting;
    coasting.clear();

    for (NavMeshAgent* agent : agents_) {
        const auto name = [agent] { return agent->gameObject().Path(); };
        Vec3 at = agent->transform().position();
        if (agent->crowdIndex_ >= 0) {
            // A transform moved from outside (or a warp) puts the agent where it now is.
            const float tolerance = agent->updatePosition_ ? 1e-3f : agent->radius_;
            const bool moved = HorizontalDistance(at, agent->position_) > tolerance;
            if (agent->warpPending_ || moved) {
                crowd->removeAgent(agent->crowdIndex_);
                agent->crowdIndex_ = -1;
                agent->destinationDirty_ = agent->hasDestination_;
            }
        }
        if (agent->warpPending_) at = agent->warpTo_;
        agent->warpPending_ = false;
        if (agent->crowdIndex_ < 0) {
            dtPolyRef ref;
            Vec3 onMesh;
            if (!LocateOnMesh(*mesh.query, mesh.filter, at, extents, ref, onMesh)) {
                if (!agent->warnedOffMesh_)
                    runtime_.log().Warning("NavMeshAgent " + name() + ": no navmesh near " + DescribePoint(at));
                agent->warnedOffMesh_ = true;
                continue;
            }
            agent->appliedMaxSpeed_ = std::min(agent->speed_, agent->maxSpeed_);
            const dtCrowdAgentParams params = AgentParams(*agent, agent->appliedMaxSpeed_, settings_,
                                                          UpdateFlags(*agent, settings_, true), kNearAvoidance);
            const int index = crowd->addAgent(Ptr(onMesh), &params);
            if (index < 0) {
                if (!agent->warnedOffMesh_)
                    runtime_.log().Warning("NavMeshAgent " + name() + ": the crowd is full (" +
                                           std::to_string(settings_.maxAgents) + " agents)");
                agent->warnedOffMesh_ = true;
                continue;
            }
            agent->warnedOffMesh_ = false;
            agent->crowdIndex_ = index;
            agent->paramsDirty_ = false;
            agent->position_ = onMesh;
            agent->stopApplied_ = false;
            agent->coastReady_ = false;
            agent->destinationDirty_ = agent->hasDestination_;
            if (agent->updatePosition_) agent->transform().SetPosition(onMesh);
        }
        const int index = agent->crowdIndex_;
        // Braking: no faster than lets the agent stop, at its acceleration, where its stopping distance begins.
        float speedLimit = agent->steering_ ? agent->maxSpeed_ : std::min(agent->speed_, agent->maxSpeed_);
        if (agent->hasDestination_ && !agent->destinationDirty_ && !agent->pathPending_ && !agent->arrived_ &&
            agent->status_ != NavPathStatus::Invalid) {
            const float brakingRoom = std::max(0.0f, agent->remaining_ - agent->stoppingDistance_);
            speedLimit = std::min(speedLimit, std::sqrt(2.0f * agent->acceleration_ * brakingRoom));
        }
        const bool optimizeTurn = (frame + static_cast<unsigned>(index)) % interval == 0;
        const unsigned char flags = UpdateFlags(*agent, settings_, optimizeTurn);
        const bool far = focused && HorizontalDistance(agent->position_, *focus_) > settings_.focusRadius;
        const unsigned char avoidanceType = far ? kFarAvoidance : kNearAvoidance;
        const dtCrowdAgent* crowdAgent = crowd->getAgent(index);
        if (agent->paramsDirty_ || std::fabs(speedLimit - agent->appliedMaxSpeed_) > 1e-4f ||
            crowdAgent->params.updateFlags != flags || crowdAgent->params.obstacleAvoidanceType != avoidanceType) {
            agent->appliedMaxSpeed_ = speedLimit;
            const dtCrowdAgentParams params = AgentParams(*agent, speedLimit, settings_, flags, avoidanceType);
            crowd->updateAgentParameters(index, &params);
            agent->paramsDirty_ = false;
        }
        const bool replanned = agent->destinationDirty_;
        if (agent->destinationDirty_) {
            agent->destinationDirty_ = false;
            agent->arrived_ = false;
            agent->stopApplied_ = false;
            dtPolyRef ref;
            Vec3 target;
            if (!agent->hasDestination_) {
                crowd->resetMoveTarget(index);
                agent->status_ = NavPathStatus::Invalid;
            } else if (!LocateOnMesh(*mesh.query, mesh.filter, agent->destination_, extents, ref, target)) {
                runtime_.log().Warning("NavMeshAgent " + name() + ": destination " +
                                       DescribePoint(agent->destination_) + " is off the navmesh");
                crowd->resetMoveTarget(index);
                agent->status_ = NavPathStatus::Invalid;
            } else {
                crowd->requestMoveTarget(index, ref, Ptr(target));
                agent->status_ = NavPathStatus::Complete;
            }
        }
        if (agent->steering_) {
            // Straight for the point, never past it within this step.
            Vec3 velocity{};
            const Vec3 to{agent->steerPoint_.x - agent->position_.x, 0, agent->steerPoint_.z - agent->position_.z};
            const float distance = to.Length();
            if (!agent->isStopped_ && distance > 1e-4f)
                velocity = to * (std::min({agent->steerSpeed_, agent->maxSpeed_, distance / dt}) / distance);
            crowd->requestMoveVelocity(index, Ptr(velocity));
            agent->stopApplied_ = false;
        } else if ((agent->isStopped_ || agent->arrived_) && !agent->stopApplied_) {
            crowd->requestMoveVelocity(index, Ptr(zero));
            agent->stopApplied_ = true;
        }
        if (far && farInterval > 1 && (frame + static_cast<unsigned>(index)) % farInterval != 0 && !replanned &&
            Coasts(*agent, *crowdAgent, dt * static_cast<float>(farInterval)))
            coasting.push_back(index);
    }

    // Far agents off their turn sit this step out of the crowd (which skips agents that are not walking) and
    // then walk on at their velocity along the navmesh.
    for (const int index : coasting)
        crowd->getEditableAgent(index)->state = DT_CROWDAGENT_STATE_INVALID;
    crowd->update(dt, nullptr);
    for (const int index : coasting) {
        dtCrowdAgent* ag = crowd->getEditableAgent(index);
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        float target[3];
        dtVmad(target, ag->npos, ag->vel, dt);
        ag->corridor.movePosition(target, mesh.query, &mesh.filter);
        dtVcopy(ag->npos, ag->corridor.getPos());
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    }
    impl_->overlaps.Run(*crowd, mesh);

    for (NavMeshAgent* agent : agents_) {
        if (agent->crowdIndex_ < 0) {
            agent->pathPending_ = agent->hasDestination_;
            continue;
        }
        const dtCrowdAgent* ag = crowd->getAgent(agent->crowdIndex_);
        const Vec3 now = ToVec3(ag->npos);
        agent->movement_ = now - agent->position_;
        agent->position_ = now;
        agent->velocity_ = ToVec3(ag->vel);
        agent->desiredVelocity_ = ToVec3(ag->dvel);
        if (agent->updatePosition_) agent->transform().SetPosition(now);
        agent->pathPending_ = agent->hasDestination_ && Planning(ag->targetState);
        agent->remainingExact_ = true;
        agent->coastReady_ = true;

        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            if (agent->status_ != NavPathStatus::Invalid)
                runtime_.log().Warning("NavMeshAgent " + agent->gameObject().Path() + ": no path to " +
                                       DescribePoint(agent->destination_));
            agent->status_ = NavPathStatus::Invalid;
            agent->remaining_ = 0;
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && agent->hasDestination_) {
            agent->status_ = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            // The steering corners give the exact distance when the path's end is among them, a lower bound
            // otherwise (then `remainingDistance()` walks the whole corridor on demand).
            float length = 0;
            Vec3 from = now;
            for (int i = 0; i < ag->ncorners; ++i) {
                const Vec3 corner = ToVec3(&ag->cornerVerts[i * 3]);
                length += (corner - from).Length();
                from = corner;
            }
            const bool exact = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (!exact) length += (ToVec3(ag->corridor.getTarget()) - from).Length();
            agent->remaining_ = length;
            agent->remainingExact_ = exact;
            const float arriveWithin = std::max(agent->stoppingDistance_, kArrivalDistance);
            if (!agent->isStopped_ && length <= arriveWithin &&
                (exact || ExactRemainingDistance(*agent) <= arriveWithin)) {
                agent->arrived_ = true;
                crowd->requestMoveVelocity(agent->crowdIndex_, Ptr(zero));
                agent->stopApplied_ = true;
            }
        } else if (agent->steering_) {
            agent->status_ = NavPathStatus::Invalid;
            agent->remaining_ = HorizontalDistance(now, agent->steerPoint_);
        } else if (agent->hasDestination_ && !agent->pathPending_) {
            // Stopped or arrived: standing, the straight distance left.
            agent->remaining_ = HorizontalDistance(now, agent->destination_);
        } else if (!agent->hasDestination_) {
            agent->remaining_ = 0;
        }
    }
}

}  // namespace engine
