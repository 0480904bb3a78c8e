/*
 * Keeps started coroutines as entries in start order and resumes each one when the wait it last
 * recorded is over. Start puts the coroutine frame into an entry and runs it at once; an awaitable
 * reports back through SuspendIn, and StepFrame or StepEndOfFrame later ask Ready before calling
 * Resume. Waits are judged against frame_, so BeginFrame has to come before the two passes of a
 * frame. Kill destroys the frame but leaves a dead entry behind; Compact frees it once stepping_
 * is back at zero, because loops and Resume hold references until then.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// A finished child hands control straight to the coroutine awaiting it, within the same resume()
// call. A root has no continuation, so the no-op handle returns control to Resume, which then sees
// root.done().
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& promise = h.promise();
    if (auto parent = promise.continuation) {
        // Popped before the parent goes on, so that stopping the child's component no longer stops
        // this routine.
        if (promise.boundOwner && promise.entry) detail::PopOwner(promise.entry, promise.boundOwner);
        return parent;
    }
    return std::noop_coroutine();
}

void detail::PushOwner(RoutineEntry* entry, Component* owner) {
    if (entry && entry->scheduler && !entry->dead) entry->scheduler->AddOwner(*entry, owner);
}

void detail::PopOwner(RoutineEntry* entry, Component* owner) {
    if (entry && entry->scheduler && !entry->dead) entry->scheduler->RemoveOwner(*entry, owner);
}

void RoutineScheduler::AddOwner(RoutineEntry& entry, Component* owner) {
    // One entry may list a component twice, and the count goes by listings: a routine of A running
    // a child bound to A has owners [A, A] and adds 2. When the child ends the count is 1 and
    // OwnsRoutines(A) still holds.
    entry.owners.push_back(owner);
    ++ownedCount_[owner];
    if (!owner->CanOwnRoutines()) {
        // Awaiting a member routine of a component that is already gone: the routine ends at its next wait.
        log_.Warning("routine " + (entry.name.empty() ? std::string("(unnamed)") : entry.name) +
                     " stopped: it awaited a routine of a destroyed or inactive component");
        Kill(entry);
    }
}

void RoutineScheduler::RemoveOwner(RoutineEntry& entry, Component* owner) {
    // The innermost matching child ends first: remove from the back.
    for (auto it = entry.owners.rbegin(); it != entry.owners.rend(); ++it) {
        if (*it != owner) continue;
        // base() of a reverse iterator is one past its element, hence the step: for the last of
        // three owners base() is index 3 and next(it).base() is index 2.
        entry.owners.erase(std::next(it).base());
        if (auto count = ownedCount_.find(owner); count != ownedCount_.end() && --count->second <= 0)
            ownedCount_.erase(count);
        return;
    }
}

void detail::SuspendIn(Routine::Handle h, WaitKind kind, double seconds, void* object, bool (*ready)(void*)) {
    RoutineEntry* entry = h.promise().entry;
    if (!entry) return;  // Never started through a scheduler: nothing will resume it.
    RoutineScheduler& scheduler = *entry->scheduler;
    entry->current = h;
    entry->kind = kind;
    entry->frameIssued = scheduler.currentFrame();
    entry->issuedInEndPass = scheduler.inEndPass();
    entry->waitObject = object;
    entry->ready = ready;
    // Game waits follow the scaled clock, real waits the unscaled one. At time 10 a wait of 0.5
    // gives wakeAt 10.5, met by the first later frame whose time is at least that.
    if (kind == WaitKind::GameSeconds) entry->wakeAt = scheduler.time().time + seconds;
    if (kind == WaitKind::RealSeconds) entry->wakeAt = scheduler.time().realtimeSinceStartup + seconds;
}

RoutineScheduler::RoutineScheduler(const Time& time, Log& log) : time_(time), log_(log) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_)
        if (!entry->dead && entry->root) entry->root.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner, std::string_view name) {
    if (!routine.Valid()) return {};
    if (Component* bound = routine.BoundOwner()) {
        if (!bound->CanOwnRoutines()) {
            log_.Warning("routine " + std::string(name) + " not started: its component on " +
                         bound->gameObject().Path() + " is destroyed or inactive");
            return {};  // `routine` destroys the frame, which never ran.
        }
        owner = bound;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->scheduler = this;
    entry->root = routine.Release();
    entry->current = entry->root;
    entry->owner = owner;
    if (owner) AddOwner(*entry, owner);
    entry->name = std::string(name);
    entry->id = nextId_++;
    // Needed before the first resume: SuspendIn records nothing for a promise without an entry.
    entry->root.promise().entry = entry.get();
    RoutineEntry& ref = *entry;
    entries_.push_back(std::move(entry));
    byId_.emplace(ref.id, &ref);
    const std::uint64_t id = ref.id;
    // Holding stepping_ up keeps ref allocated even if the routine ends in its first step. EndStep
    // may then free it, so the answer uses the copied id and a lookup made beforehand.
    ++stepping_;
    Resume(ref);
    const bool alive = byId_.contains(id);
    EndStep();
    return alive ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
    // Callers hold `stepping_` up, so no entry is freed while this one is in use.
    entry.kind = WaitKind::None;
    // While this is set Kill only marks the entry, because destroying a coroutine that is
    // executing is undefined.
    entry.running = true;
    entry.current.resume();
    entry.running = false;
    if (entry.root.done()) {
        if (auto error = entry.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log_.Error(std::string("routine ") + (entry.name.empty() ? "(unnamed)" : entry.name) +
                           " ended by an exception: " + e.what());
            } catch (...) {
                log_.Error("routine " + (entry.name.empty() ? std::string("(unnamed)") : entry.name) +
                           " ended by an unknown exception");
            }
        }
        Kill(entry);
    } else if (entry.stopped) {
        Kill(entry);
    }
}

// When stepping_ is zero and the entry is not running, it is freed before this returns, so the
// caller may not touch its reference afterwards.
void RoutineScheduler::Kill(RoutineEntry& entry) {
    if (entry.dead) return;
    if (entry.running) {
        entry.stopped = true;  // Destroyed once it reaches its next wait.
        return;
    }
    entry.dead = true;
    byId_.erase(entry.id);
    for (Component* owner : entry.owners)
        if (auto count = ownedCount_.find(owner); count != ownedCount_.end() && --count->second <= 0)
            ownedCount_.erase(count);
    entry.owners.clear();
    // Kept in a local: a destructor run by destroy() may start a routine whose EndStep frees this
    // entry.
    auto root = std::exchange(entry.root, {});
    entry.current = {};
    entry.kind = WaitKind::None;
    needsCompaction_ = true;
    if (root) root.destroy();  // Locals' destructors may start or stop routines: the entry is already dead.
    if (stepping_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    needsCompaction_ = false;
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead; });
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = byId_.find(handle.id);
    if (it != byId_.end()) Kill(*it->second);
}

// The size is read again on each turn, so a routine started by a destructor during the pass is
// tested too. References to entries survive growth of the vector because it holds pointers.
template <class Pred>
void RoutineScheduler::KillWhere(Pred pred) {
    ++stepping_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (!e.dead && pred(e)) Kill(e);
    }
    EndStep();
}

void RoutineScheduler::EndStep() {
    --stepping_;
    // Only the outermost step compacts: a Start inside StepFrame goes from 2 to 1 and leaves the
    // work to StepFrame.
    if (stepping_ == 0 && needsCompaction_) Compact();
}

void RoutineScheduler::StopNamed(const Component* owner, std::string_view name) {
    // Compares the starting owner only; components of bound children do not count here. A null
    // owner matches unowned routines of that name.
    KillWhere([&](const RoutineEntry& e) { return e.owner == owner && e.name == name; });
}

void RoutineScheduler::StopNamedEverywhere(std::string_view name) {
    KillWhere([&](const RoutineEntry& e) { return e.name == name; });
}

bool RoutineScheduler::OwnsRoutines(const Component* owner) const { return ownedCount_.contains(owner); }

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    if (!owner || !OwnsRoutines(owner)) return;
    KillWhere([&](const RoutineEntry& e) {
        return std::find(e.owners.begin(), e.owners.end(), owner) != e.owners.end();
    });
}

void RoutineScheduler::StopOwnedByAny(const std::vector<Component*>& owners) {
    std::unordered_map<const Component*, bool> targets;
    for (const Component* c : owners)
        if (c && OwnsRoutines(c)) targets.emplace(c, true);
    if (targets.empty()) return;
    KillWhere([&](const RoutineEntry& e) {
        return std::any_of(e.owners.begin(), e.owners.end(), [&](const Component* c) { return targets.contains(c); });
    });
}

void RoutineScheduler::StopWhere(const std::function<bool(const Component&)>& predicate) {
    KillWhere([&](const RoutineEntry& e) {
        return std::any_of(e.owners.begin(), e.owners.end(), [&](const Component* c) { return predicate(*c); });
    });
}

void RoutineScheduler::StopAll() {
    KillWhere([](const RoutineEntry&) { return true; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = byId_.find(handle.id);
    // A routine stopped in the middle of its step counts as not running here, yet stays in
    // RunningCount until Kill removes its id.
    return it != byId_.end() && !it->second->stopped;
}

bool RoutineScheduler::IsRunningNamed(const Component* owner, std::string_view name) const {
    for (const auto& e : entries_)
        if (!e->dead && !e->stopped && e->owner == owner && e->name == name) return true;
    return false;
}

std::size_t RoutineScheduler::RunningCount() const { return byId_.size(); }

bool RoutineScheduler::Ready(RoutineEntry& e, bool endPass) {
    if (e.dead || e.running || e.stopped) return false;
    switch (e.kind) {
        case WaitKind::None: return false;
        // Issued in frame 5 before the end pass, the wait is over in frame 5's end pass. Issued
        // during that pass, it lasts until frame 6; otherwise a routine started in the pass would
        // be resumed again by the same pass.
        case WaitKind::EndOfFrame: return endPass && (e.frameIssued < frame_ || !e.issuedInEndPass);
        case WaitKind::NextFrame: return !endPass && e.frameIssued < frame_;
        // The frame test makes even a wait of zero seconds last until the next frame.
        case WaitKind::GameSeconds: return !endPass && e.frameIssued < frame_ && time_.time >= e.wakeAt;
        case WaitKind::RealSeconds:
            return !endPass && e.frameIssued < frame_ && time_.realtimeSinceStartup >= e.wakeAt;
        case WaitKind::Condition: {
            if (endPass || e.frameIssued >= frame_) return false;
            // A condition that throws ends its routine like any exception escaping it; the frame goes on.
            try {
                return e.ready(e.waitObject);
            } catch (const std::exception& error) {
                log_.Error("routine " + (e.name.empty() ? std::string("(unnamed)") : e.name) +
                           " ended: its wait condition threw: " + error.what());
            } catch (...) {
                log_.Error("routine " + (e.name.empty() ? std::string("(unnamed)") : e.name) +
                           " ended: its wait condition threw an unknown exception");
            }
            Kill(e);
            return false;
        }
    }
    return false;
}

void RoutineScheduler::StepFrame() {
    ++stepping_;
    // Routines started during this pass are appended and, having waited in this frame, are not ready yet.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (Ready(e, false)) Resume(e);
    }
    EndStep();
}

void RoutineScheduler::StepEndOfFrame() {
    ++stepping_;
    inEndPass_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (Ready(e, true)) Resume(e);
    }
    inEndPass_ = false;
    EndStep();
}

}  // namespace engine
