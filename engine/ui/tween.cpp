/*
 * Runs value tweens from a pool of reusable slots, stepped by one frame hook. Starting a tween
 * fills a slot and hands out its index and generation; each step checks the owner, adds time and
 * emits a value or finishes the tween. Ending a tween only marks its slot dead, and the slot is
 * released once no step is running, because a callback stored in it may still be executing.
 * Releasing changes the generation, so old handles stop matching.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

Tweens::Tweens(Runtime& runtime) : runtime_(runtime) {
    hookId_ = runtime_.AddFrameHook(FramePhase::AfterUpdate, [this] { Step(); });
}

Tweens::~Tweens() {
    runtime_.RemoveFrameHook(hookId_);
}

TweenHandle Tweens::Start(detail::TweenValues from, detail::TweenValues to, float duration,
                          std::function<void(const detail::TweenValues&)> onStep, TweenOptions options) {
    std::shared_ptr<GameObject> owner;
    if (options.owner) {
        owner = options.owner->shared_from_this();
        if (owner->IsDestroyed() || !owner->activeInHierarchy()) {
            runtime_.log().Warning("tween refused: its owner \"" + owner->Path() + "\" is " +
                                   (owner->IsDestroyed() ? "destroyed" : "not active"));
            return {};
        }
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        free_.reserve(slots_.size());  // releasing a slot never allocates
    }
    Slot& s = slots_[index];
    s.state = State::Running;
    // `Step` raises the counter before its loop, so a tween started from a callback carries the
    // current number and waits for the next step.
    s.startedAt = stepCount_;
    s.from = from;
    s.to = to;
    s.duration = std::isnan(duration) ? 0.0f : std::max(0.0f, duration);
    // The delay is negative elapsed time, so any overshoot carries into the motion: a delay of 0.5
    // with frames of 0.2 first emits at 0.1.
    s.elapsed = std::isnan(options.delay) ? 0.0 : -static_cast<double>(std::max(0.0f, options.delay));
    s.ease = options.ease;
    s.curve = std::move(options.curve);
    s.loop = options.loop;
    s.plays = s.loop == TweenLoop::None ? 1 : (options.loops < 0 ? -1 : std::max(1, options.loops));
    if (s.duration <= 0 && s.plays < 0) s.plays = 1;
    s.clock = options.clock;
    s.owned = owner != nullptr;
    s.owner = owner;
    s.ownerAddress = owner.get();
    s.onStep = std::move(onStep);
    s.onComplete = std::move(options.onComplete);
    return {index, s.generation};
}

bool Tweens::IsActive(TweenHandle handle) const {
    return handle && handle.index < slots_.size() && slots_[handle.index].generation == handle.generation &&
           slots_[handle.index].state == State::Running;
}

std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Running; }));
}

bool Tweens::Cancel(TweenHandle handle) {
    if (!IsActive(handle)) return false;
    Kill(slots_[handle.index]);
    return true;
}

// The address alone is not enough: a new object may occupy the memory of a former owner, so the
// weak reference must still be live too.
int Tweens::Cancel(const GameObject& owner) {
    int n = 0;
    for (Slot& s : slots_)
        if (s.state == State::Running && s.owned && s.ownerAddress == &owner && !s.owner.expired()) {
            Kill(s);
            ++n;
        }
    return n;
}

void Tweens::CancelAll() {
    for (Slot& s : slots_)
        if (s.state == State::Running) Kill(s);
}

void Tweens::Kill(Slot& slot) {
    slot.state = State::Dead;
    ++deadCount_;
    // A callback of this very slot may be running: its functions are only dropped once the step is over.
    if (!stepping_) ReleaseDead();
}

void Tweens::Release(std::uint32_t index) {
    Slot& s = slots_[index];
    s.state = State::Free;
    // Generation 0 means "no tween", so the counter skips it when it wraps.
    if (++s.generation == 0) s.generation = 1;
    s.onStep = nullptr;
    s.onComplete = nullptr;
    s.curve = {};
    s.owner.reset();
    s.ownerAddress = nullptr;
    free_.push_back(index);
}

void Tweens::ReleaseDead() {
    if (deadCount_ == 0) return;
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state == State::Dead) Release(i);
    deadCount_ = 0;
}

void Tweens::Step() {
    ++stepCount_;
    const Time& time = runtime_.time();
    const double gameDt = time.deltaTime;
    const double realDt = time.unscaledDeltaTime;
    stepping_ = true;
    // Its destructor ends the stepping state on every way out of the function, then releases the
    // slots killed during the loop.
    struct Done {
        Tweens& tweens;
        ~Done() {
            tweens.stepping_ = false;
            tweens.ReleaseDead();
        }
    } done{*this};
    // Tweens started meanwhile are appended or take slots freed before this step; both are skipped by startedAt.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.state != State::Running || s.startedAt == stepCount_) continue;
        if (s.owned) {
            const std::shared_ptr<GameObject> owner = s.owner.lock();
            if (!owner || owner->IsDestroyed() || !owner->activeInHierarchy()) {
                Kill(s);
                continue;
            }
        }
        s.elapsed += s.clock == TweenClock::Game ? gameDt : realDt;
        if (s.elapsed < 0) continue;  // still in its delay
        Advance(s);
    }
}

template <class F>
void Tweens::Guarded(Slot& slot, F&& call) {
    try {
        call();
        return;
    } catch (const std::exception& e) {
        runtime_.log().Error(std::string("tween callback failed: ") + e.what());
    } catch (...) {
        runtime_.log().Error("tween callback failed with an unknown exception");
    }
    // The tween may already be dead, cancelled by the callback or killed before `onComplete`;
    // killing it again would count it twice in `deadCount_`.
    if (slot.state == State::Running) Kill(slot);
}

void Tweens::Emit(Slot& slot, const detail::TweenValues& value) {
    if (slot.onStep) Guarded(slot, [&] { slot.onStep(value); });
}

void Tweens::Advance(Slot& s) {
    const double duration = s.duration;
    if (s.duration <= 0 || (s.plays > 0 && s.elapsed >= duration * s.plays)) {
        // With 2 ping-pong plays the last one runs back and ends at `from`; with 3 it ends at
        // `to`.
        const bool backAtStart = s.loop == TweenLoop::PingPong && s.plays % 2 == 0;
        Emit(s, backAtStart ? s.from : s.to);
        if (s.state != State::Running) return;  // cancelled by its own step
        // Killed before `onComplete` runs, so its handle already reads as inactive there. The
        // function itself survives, since slots are not released during a step.
        Kill(s);
        if (s.onComplete) Guarded(s, [&] { s.onComplete(); });
        return;
    }
    // Endless tweens drop whole pairs of plays, which keeps elapsed time small and preserves the
    // direction of a ping-pong. With duration 1, 5.25 becomes 1.25: play 1, t 0.25, turned to 0.75
    // on the way back.
    if (s.plays < 0 && s.elapsed >= 2 * duration) s.elapsed = std::fmod(s.elapsed, 2 * duration);
    const double play = std::floor(s.elapsed / duration);
    float t = static_cast<float>((s.elapsed - play * duration) / duration);
    if (s.loop == TweenLoop::PingPong && std::fmod(play, 2.0) == 1.0) t = 1 - t;
    const float p = s.curve.empty() ? ApplyEase(s.ease, t) : s.curve.Evaluate(t);
    detail::TweenValues value;
    for (int c = 0; c < 4; ++c)
        value.v[c] = s.from.v[c] + (s.to.v[c] - s.from.v[c]) * p;
    Emit(s, value);
}

}  // namespace engine
