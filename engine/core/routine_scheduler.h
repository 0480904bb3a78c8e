#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Component;
class Log;

/// One started routine, as the scheduler keeps it.
struct RoutineEntry {
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle root;                  ///< Outermost coroutine frame, owned by the entry.
    std::coroutine_handle<> current;       ///< The innermost suspended frame, resumed next.
    Component* owner = nullptr;            ///< Null for routines nobody owns.
    std::vector<Component*> owners;        ///< `owner`, then the components of bound children now running.
    std::string name;                      ///< Empty when unnamed.
    std::uint64_t id = 0;
    WaitKind kind = WaitKind::None;
    bool issuedInEndPass = false;
    std::int64_t frameIssued = 0;
    double wakeAt = 0;
    void* waitObject = nullptr;
    bool (*ready)(void*) = nullptr;
    bool running = false;
    bool stopped = false;
    bool dead = false;
};

/// Steps every started routine, in the order they were started.
///
/// The frame loop calls `StepFrame` once per frame after the per-frame updates, and `StepEndOfFrame` after the late
/// updates. A routine stopped while it is running (it stops itself, or code it calls stops it) finishes its current
/// step and is destroyed at its next wait. Stepping allocates nothing once the routine set is steady.
class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, Log& log);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `routine` owned by `owner` (may be null), runs it to its first wait, and answers its handle
    /// (an empty handle when it already ended). A routine bound to a component (a member coroutine) is owned by
    /// that component whatever `owner` says; it is refused (logged, empty handle) when that component is
    /// destroyed or its object is inactive.
    RoutineHandle Start(Routine routine, Component* owner = nullptr, std::string_view name = {});

    void Stop(RoutineHandle handle);
    /// Stops the routines named `name` of `owner`.
    void StopNamed(const Component* owner, std::string_view name);
    /// Stops every routine named `name`, whoever owns it.
    void StopNamedEverywhere(std::string_view name);
    /// Stops the routines that `owner` owns or that run a child bound to it. Costs nothing for a component that
    /// owns no routine.
    void StopOwnedBy(const Component* owner);
    /// The same for many components at once, in one pass over the routines.
    void StopOwnedByAny(const std::vector<Component*>& owners);
    bool OwnsRoutines(const Component* owner) const;
    /// Stops the routines whose owner (or the component of a bound child they run) satisfies `predicate`
    /// (routines without an owner are never passed).
    void StopWhere(const std::function<bool(const Component&)>& predicate);
    void StopAll();

    bool IsRunning(RoutineHandle handle) const;
    bool IsRunningNamed(const Component* owner, std::string_view name) const;
    std::size_t RunningCount() const;

    /// Marks the start of frame `frame`; waits issued from now on belong to it.
    void BeginFrame(std::int64_t frame) { frame_ = frame; }
    /// Resumes the routines whose frame, timed or condition wait is over.
    void StepFrame();
    /// Resumes the routines waiting for the end of this frame.
    void StepEndOfFrame();

    // Used by the awaitables.
    const Time& time() const { return time_; }
    std::int64_t currentFrame() const { return frame_; }
    bool inEndPass() const { return inEndPass_; }

private:
    void Resume(RoutineEntry& entry);
    void Kill(RoutineEntry& entry);
    void Compact();
    void EndStep();
    template <class Pred>
    void KillWhere(Pred pred);
    bool Ready(RoutineEntry& entry, bool endPass);
    void AddOwner(RoutineEntry& entry, Component* owner);
    void RemoveOwner(RoutineEntry& entry, Component* owner);
    friend void detail::PushOwner(RoutineEntry*, Component*);
    friend void detail::PopOwner(RoutineEntry*, Component*);

    const Time& time_;
    Log& log_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::unordered_map<std::uint64_t, RoutineEntry*> byId_;
    std::unordered_map<const Component*, int> ownedCount_;  ///< Live entries listing each component among owners.
    std::uint64_t nextId_ = 1;
    std::int64_t frame_ = 0;
    int stepping_ = 0;
    bool inEndPass_ = false;
    bool needsCompaction_ = false;
};

}  // namespace engine
