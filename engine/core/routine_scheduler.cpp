#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto parent = h.promise().continuation) return parent;
    return std::noop_coroutine();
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
    auto entry = std::make_unique<RoutineEntry>();
    entry->scheduler = this;
    entry->root = routine.Release();
    entry->current = entry->root;
    entry->owner = owner;
    entry->name = std::string(name);
    entry->id = nextId_++;
    entry->root.promise().entry = entry.get();
    RoutineEntry& ref = *entry;
    entries_.push_back(std::move(entry));
    byId_.emplace(ref.id, &ref);
    const std::uint64_t id = ref.id;
    ++stepping_;
    Resume(ref);
    const bool alive = byId_.contains(id);
    EndStep();
    return alive ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
    // Callers hold `stepping_` up, so no entry is freed while this one is in use.
    entry.kind = WaitKind::None;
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

void RoutineScheduler::Kill(RoutineEntry& entry) {
    if (entry.dead) return;
    if (entry.running) {
        entry.stopped = true;  // Destroyed once it reaches its next wait.
        return;
    }
    entry.dead = true;
    byId_.erase(entry.id);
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
    if (stepping_ == 0 && needsCompaction_) Compact();
}

void RoutineScheduler::StopNamed(const Component* owner, std::string_view name) {
    KillWhere([&](const RoutineEntry& e) { return e.owner == owner && e.name == name; });
}

void RoutineScheduler::StopNamedEverywhere(std::string_view name) {
    KillWhere([&](const RoutineEntry& e) { return e.name == name; });
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    if (owner) KillWhere([&](const RoutineEntry& e) { return e.owner == owner; });
}

void RoutineScheduler::StopWhere(const std::function<bool(const Component&)>& predicate) {
    KillWhere([&](const RoutineEntry& e) { return e.owner && predicate(*e.owner); });
}

void RoutineScheduler::StopAll() {
    KillWhere([](const RoutineEntry&) { return true; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = byId_.find(handle.id);
    return it != byId_.end() && !it->second->stopped;
}

bool RoutineScheduler::IsRunningNamed(const Component* owner, std::string_view name) const {
    for (const auto& e : entries_)
        if (!e->dead && !e->stopped && e->owner == owner && e->name == name) return true;
    return false;
}

std::size_t RoutineScheduler::RunningCount() const { return byId_.size(); }

bool RoutineScheduler::Ready(const RoutineEntry& e, bool endPass) const {
    if (e.dead || e.running || e.stopped) return false;
    switch (e.kind) {
        case WaitKind::None: return false;
        case WaitKind::EndOfFrame: return endPass && (e.frameIssued < frame_ || !e.issuedInEndPass);
        case WaitKind::NextFrame: return !endPass && e.frameIssued < frame_;
        case WaitKind::GameSeconds: return !endPass && e.frameIssued < frame_ && time_.time >= e.wakeAt;
        case WaitKind::RealSeconds:
            return !endPass && e.frameIssued < frame_ && time_.realtimeSinceStartup >= e.wakeAt;
        case WaitKind::Condition: return !endPass && e.frameIssued < frame_ && e.ready(e.waitObject);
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
