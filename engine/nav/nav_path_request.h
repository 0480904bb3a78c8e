#pragma once

#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

/// One asynchronous path request, for routines: `co_await WaitForOperation(request)`.
///
/// It completes in the navigation service's frame step on the main thread (never inside the call that made it),
/// after a bounded amount of search per frame; its callback, when given, runs right then. A request whose
/// navmesh is replaced starts again on the new one; without a navmesh it fails with `NoNavMesh`.
class NavPathRequest {
public:
    NavPathRequest(Vec3 start, Vec3 end) : start_(start), end_(end) {}

    bool IsDone() const { return done_; }
    bool Succeeded() const { return done_ && path_.ok(); }
    /// The waypoints, or the error; meaningful once done.
    const NavPath& path() const { return path_; }
    Vec3 start() const { return start_; }
    Vec3 end() const { return end_; }
    /// Ends a pending request with `Cancelled`, without calling its callback.
    void Cancel() {
        if (done_) return;
        cancelled_ = true;
        done_ = true;
        path_.error = NavPathError::Cancelled;
        path_.message = "path request cancelled";
    }

private:
    friend class Navigation;
    Vec3 start_, end_;
    NavPath path_;
    std::function<void(const NavPathRequest&)> callback_;
    bool done_ = false;
    bool cancelled_ = false;
    bool started_ = false;
    std::uint64_t endPolygon_ = 0;
    Vec3 from_, to_;
};

}  // namespace engine
