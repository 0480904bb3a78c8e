/*
 * Runs the navigation service: checks its settings, holds the navmesh, gathers level geometry and
 * works off queued path requests. RequestPath only queues; StepPaths, hooked in before each
 * frame's update, takes the front request through locating its ends, a sliced search and
 * FinishPath, then hands it to Complete, which runs the callback. One Detour query carries the
 * search state from frame to frame, so just one request is being searched at a time. SetNavMesh
 * marks the queued requests unstarted, because polygon references and search state belong to the
 * mesh they came from.
 */
#include "engine/nav/navigation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/nav/nav_geometry_source.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_impl.h"
#include "engine/nav/navigation_impl.h"

namespace engine {

Navigation::Navigation(Runtime& runtime, NavigationSettings settings)
    : runtime_(runtime), settings_(settings), impl_(std::make_unique<Impl>()) {
    settings_.pathIterationsPerFrame = std::max(1, settings_.pathIterationsPerFrame);
    settings_.maxAgents = std::max(1, settings_.maxAgents);
    // Written as a negated test so that NaN, which fails every such comparison, also falls back;
    // the floating-point range checks below do the same.
    if (!(settings_.maxAgentRadius > 0)) settings_.maxAgentRadius = 1.0f;
    const NavigationSettings defaults;
    if (!(settings_.collisionQueryRadii >= 1 && settings_.collisionQueryRadii <= 100)) {
        runtime_.log().Warning("navigation: collision query range of " + std::to_string(settings_.collisionQueryRadii) +
                               " radii is outside 1-100; using " + std::to_string(defaults.collisionQueryRadii));
        settings_.collisionQueryRadii = defaults.collisionQueryRadii;
    }
    if (!(settings_.pathOptimizationRadii >= 0 && settings_.pathOptimizationRadii <= 1000)) {
        runtime_.log().Warning("navigation: path optimisation range of " +
                               std::to_string(settings_.pathOptimizationRadii) + " radii is outside 0-1000; using " +
                               std::to_string(defaults.pathOptimizationRadii));
        settings_.pathOptimizationRadii = defaults.pathOptimizationRadii;
    }
    settings_.pathOptimizationInterval = std::max(1, settings_.pathOptimizationInterval);
    if (!(settings_.focusRadius >= 0 && settings_.focusRadius <= 10000)) {
        runtime_.log().Warning("navigation: focus radius of " + std::to_string(settings_.focusRadius) +
                               " m is outside 0-10000; using " + std::to_string(defaults.focusRadius));
        settings_.focusRadius = defaults.focusRadius;
    }
    if (settings_.farStepInterval < 1 || settings_.farStepInterval > 60) {
        runtime_.log().Warning("navigation: far step interval of " + std::to_string(settings_.farStepInterval) +
                               " frames is outside 1-60; using " + std::to_string(defaults.farStepInterval));
        settings_.farStepInterval = defaults.farStepInterval;
    }
    if (settings_.focusMinAgents < 0) {
        runtime_.log().Warning("navigation: focus minimum of " + std::to_string(settings_.focusMinAgents) +
                               " agents is negative; using " + std::to_string(defaults.focusMinAgents));
        settings_.focusMinAgents = defaults.focusMinAgents;
    }
    // A cast can put an unnamed integer in the enum. The named values run from Low, 0, to High, 3,
    // so 7 is replaced; comparing addresses tells which of the two settings is at hand and so
    // which default applies.
    for (NavAvoidanceQuality* quality : {&settings_.avoidanceQuality, &settings_.farAvoidanceQuality}) {
        const auto value = static_cast<int>(*quality);
        if (value >= static_cast<int>(NavAvoidanceQuality::Low) && value <= static_cast<int>(NavAvoidanceQuality::High))
            continue;
        const NavAvoidanceQuality fallback =
            quality == &settings_.avoidanceQuality ? defaults.avoidanceQuality : defaults.farAvoidanceQuality;
        runtime_.log().Warning("navigation: avoidance quality " + std::to_string(value) + " is unknown; using " +
                               std::to_string(static_cast<int>(fallback)));
        *quality = fallback;
    }
    // Both hooks capture this, so the destructor has to remove them before the object goes.
    pathHook_ = runtime_.AddFrameHook(FramePhase::BeforeUpdate, [this] { StepPaths(); });
    crowdHook_ = runtime_.AddFrameHook(FramePhase::AfterUpdate, [this] { StepCrowd(); });
}

Navigation::~Navigation() {
    runtime_.RemoveFrameHook(pathHook_);
    runtime_.RemoveFrameHook(crowdHook_);
    for (NavMeshAgent* agent : agents_) {
        agent->navigation_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

void Navigation::SetFocus(Vec3 point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        runtime_.log().Warning("navigation: focus " + DescribePoint(point) + " is not a point; ignored");
        return;
    }
    focus_ = point;
}

void Navigation::SetNavMesh(std::shared_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    for (auto& request : impl_->requests)
        request->started_ = false;
    ResetCrowd();
}

int Navigation::AddGeometryProvider(GeometryProvider provider) {
    providers_.emplace_back(nextProviderId_, std::move(provider));
    return nextProviderId_++;
}

void Navigation::RemoveGeometryProvider(int id) {
    std::erase_if(providers_, [id](const auto& entry) { return entry.first == id; });
}

NavGeometry Navigation::CollectGeometry() const {
    NavGeometry geometry;
    for (const auto& [id, provider] : providers_)
        provider(geometry);
    for (NavGeometrySource* source : runtime_.FindObjectsOfType<NavGeometrySource>())
        if (source->enabled()) source->Collect(geometry);
    return geometry;
}

NavMeshBuild Navigation::BuildNavMesh(const NavMeshBuildSettings& settings) {
    NavMeshBuild build = NavMesh::Build(CollectGeometry(), settings);
    if (build) {
        runtime_.log().Info("navmesh built: " + std::to_string(build.mesh->TileCount()) + " tiles, " +
                            std::to_string(build.mesh->PolygonCount()) + " polygons");
        SetNavMesh(build.mesh);
    } else {
        runtime_.log().Error(build.error);
    }
    return build;
}

// ---------------------------------------------------------------- path requests

std::shared_ptr<NavPathRequest> Navigation::RequestPath(Vec3 start, Vec3 end,
                                                        std::function<void(const NavPathRequest&)> onDone) {
    auto request = std::make_shared<NavPathRequest>(start, end);
    request->callback_ = std::move(onDone);
    // The queue shares ownership, so a caller that drops the returned pointer still gets its
    // callback.
    impl_->requests.push_back(request);
    return request;
}

// Cancelled requests stay queued until StepPaths reaches them, so the queue's size alone could
// count too many.
std::size_t Navigation::PendingPathRequests() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->requests.begin(), impl_->requests.end(), [](const auto& r) { return !r->IsDone(); }));
}

// The request counts as done before its callback runs, so the callback can read the result. Moving
// the callback into a local releases its captures on return, which lets go of a request whose
// callback holds a pointer to it. Exceptions end here, so one failing callback does not stop the
// queue.
void Navigation::Complete(NavPathRequest& request) {
    request.done_ = true;
    if (!request.callback_) return;
    auto callback = std::move(request.callback_);
    try {
        callback(request);
    } catch (const std::exception& e) {
        runtime_.log().Error(std::string("exception in a path request callback: ") + e.what());
    } catch (...) {
        runtime_.log().Error("exception in a path request callback");
    }
}

// Serves the queue in order until the budget or this frame's requests run out. With a budget of
// 4096, starting a search costs 1 and, if it finishes after 300 iterations, 3795 are left for the
// next request.
void Navigation::StepPaths() {
    auto& queue = impl_->requests;
    int budget = settings_.pathIterationsPerFrame;
    // Requests made by callbacks wait for the next frame, so one frame's work stays bounded.
    std::size_t remaining = queue.size();
    while (remaining > 0 && !queue.empty()) {
        std::shared_ptr<NavPathRequest> request = queue.front();
        // Cancel has already set the result, so the request is dropped without Complete; a search
        // it had under way is discarded when the next one is initialised.
        if (request->cancelled_) {
            queue.pop_front();
            --remaining;
            continue;
        }
        // Pops before completing, so a callback that queues a request or swaps the navmesh finds
        // this one gone. The local shared pointer keeps the request alive meanwhile.
        const auto finish = [&](NavPathError error, std::string message) {
            request->path_.error = error;
            request->path_.message = std::move(message);
            queue.pop_front();
            --remaining;
            Complete(*request);
        };
        if (!mesh_) {
            finish(NavPathError::NoNavMesh, "no navmesh for the path from " + DescribePoint(request->start_));
            continue;
        }
        // Comes after the cancelled and no-navmesh cases, which need no search and are cleared
        // even with nothing left to spend.
        if (budget <= 0) break;
        // Fetched anew for each request, since a callback may have replaced the navmesh.
        const NavMesh::Impl& mesh = mesh_->impl();
        if (!impl_->pathQuery) {
            impl_->pathQuery = dtAllocNavMeshQuery();
            if (!impl_->pathQuery || dtStatusFailed(impl_->pathQuery->init(mesh.mesh, kNavQueryNodes))) {
                dtFreeNavMeshQuery(impl_->pathQuery);
                impl_->pathQuery = nullptr;
                finish(NavPathError::NoNavMesh, "navmesh query could not be created");
                continue;
            }
        }
        dtNavMeshQuery& query = *impl_->pathQuery;
        // The snapped ends and the end polygon live in the request because the search may finish
        // in a later frame. Detour keeps the filter's address too, so the filter, which belongs to
        // the navmesh, must last as long as the search.
        if (!request->started_) {
            const Vec3 extents = mesh_->settings().queryHalfExtents;
            dtPolyRef startRef, endRef;
            if (!LocateOnMesh(query, mesh.filter, request->start_, extents, startRef, request->from_)) {
                finish(NavPathError::StartOffMesh, "start " + DescribePoint(request->start_) + " is off the navmesh");
                continue;
            }
            if (!LocateOnMesh(query, mesh.filter, request->end_, extents, endRef, request->to_)) {
                finish(NavPathError::EndOffMesh, "end " + DescribePoint(request->end_) + " is off the navmesh");
                continue;
            }
            if (dtStatusFailed(
                    query.initSlicedFindPath(startRef, endRef, Ptr(request->from_), Ptr(request->to_), &mesh.filter))) {
                finish(NavPathError::NoPath, "path search could not start");
                continue;
            }
            request->endPolygon_ = endRef;
            request->started_ = true;
            --budget;
        }
        int done = 0;
        const dtStatus searched = query.updateSlicedFindPath(budget, &done);
        // Charges at least 1, so searches that end at once still use up budget.
        budget -= std::max(done, 1);
        // The request stays at the front with started_ set, and the next frame resumes its search
        // instead of starting over.
        if (dtStatusInProgress(searched)) break;

        auto& polygons = impl_->polygons;
        polygons.resize(kNavMaxPathPolygons);
        int count = 0;
        dtStatus status = query.finalizeSlicedFindPath(polygons.data(), &count, kNavMaxPathPolygons);
        // Carries over the search's details, such as a partial result or exhausted nodes, whatever
        // finalising reports.
        status |= searched & DT_STATUS_DETAIL_MASK;
        FinishPath(query, status, static_cast<dtPolyRef>(request->endPolygon_), request->from_, request->to_,
                   polygons.data(), count, impl_->corners, request->path_);
        queue.pop_front();
        --remaining;
        Complete(*request);
    }
}

}  // namespace engine
