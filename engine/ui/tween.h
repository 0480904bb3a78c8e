#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/color.h"
#include "engine/ui/easing.h"

namespace engine {

class GameObject;
class Runtime;

/// How a tween repeats.
enum class TweenLoop {
    None,      ///< plays once
    Restart,   ///< each play runs from `from` to `to` again
    PingPong,  ///< plays alternate: `from` to `to`, then back
};

/// Which time a tween runs on.
enum class TweenClock {
    Game,  ///< scaled game time: frozen while the time scale is 0
    Real,  ///< real time, whatever the time scale
};

/// Identifies a started tween; stays valid (and answers "not active") once the tween is over.
struct TweenHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0: no tween
    explicit operator bool() const { return generation != 0; }
    bool operator==(const TweenHandle&) const = default;
};

struct TweenOptions {
    Ease ease = Ease::Linear;
    /// When it has keys, it replaces `ease`.
    EaseCurve curve{};
    TweenLoop loop = TweenLoop::None;
    /// The number of plays (with `PingPong`, each way counts as one play); -1 repeats for ever. Ignored with
    /// `TweenLoop::None`; less than 1 otherwise counts as 1.
    int loops = 1;
    /// Seconds, on the tween's clock, before the first step.
    float delay = 0;
    TweenClock clock = TweenClock::Game;
    /// The object the tween belongs to (null: none). See `Tweens` for what the owner's end does.
    GameObject* owner = nullptr;
    /// Runs once, after the last step, when the tween plays to its end (never when cancelled or stopped).
    std::function<void()> onComplete{};
};

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color>;

namespace detail {
struct TweenValues {
    float v[4] = {0, 0, 0, 0};
};
inline TweenValues Pack(float x) {
    return {{x, 0, 0, 0}};
}
inline TweenValues Pack(Vec2 x) {
    return {{x.x, x.y, 0, 0}};
}
inline TweenValues Pack(Vec3 x) {
    return {{x.x, x.y, x.z, 0}};
}
inline TweenValues Pack(Color x) {
    return {{x.r, x.g, x.b, x.a}};
}
template <class T>
T Unpack(const TweenValues& p) {
    if constexpr (std::same_as<T, float>)
        return p.v[0];
    else if constexpr (std::same_as<T, Vec2>)
        return {p.v[0], p.v[1]};
    else if constexpr (std::same_as<T, Vec3>)
        return {p.v[0], p.v[1], p.v[2]};
    else
        return Color{p.v[0], p.v[1], p.v[2], p.v[3]};
}
}  // namespace detail

/// The runtime's value tweens: a service (`runtime.AddService<Tweens>(runtime)`) that steps every running tween
/// once per frame, from a frame hook in the AfterUpdate phase (after `Update` and the routines, before
/// `LateUpdate`); the hook is registered by the constructor and removed by the destructor.
///
/// A tween moves a float, `Vec2`, `Vec3` or `Color` from `from` to `to` over `duration` seconds of its clock, with
/// an easing (or a curve), a delay and loops, and hands each step's value to `onStep`:
/// - Steps: a tween's first step comes in the first tween step after it was started (the same frame when it was
///   started from `Update`, the next one when started from a tween callback, `LateUpdate` or later), once its
///   delay is over; then one step per frame. `onStep` is not called during the delay.
/// - Ends are exact: the last step hands over exactly `to` (exactly `from` for a ping-pong with an even number of
///   plays), then `onComplete` runs. A duration of 0 (or less) finishes at the first step; a zero-length tween set
///   to repeat for ever plays once. A frame longer than several plays jumps to the play the time falls in.
/// - A ping-pong's way back plays the forward motion in reverse (the value at time t back equals the value at
///   time duration - t forward).
/// - Owner: a tween with an owner stops silently (no further step, no `onComplete`) at the first tween step at
///   which its owner is destroyed or not active in the hierarchy. Deactivating the owner therefore ends the
///   tween for good, as it ends the owner's routines; a tween is never resumed. Starting a tween on an owner that
///   is destroyed or inactive is refused (logged, empty handle).
/// - Callbacks may start and cancel tweens, this one included; a tween cancelled by its own `onStep` gets no
///   `onComplete`. An exception escaping a callback is caught and logged as an error and ends that tween (as one
///   escaping a routine ends the routine); the other tweens go on.
/// - Once tweens run, stepping them allocates nothing; starting one may (its callbacks, a new slot).
class Tweens {
public:
    explicit Tweens(Runtime& runtime);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    template <TweenValue T>
    TweenHandle Tween(T from, T to, float duration, std::type_identity_t<std::function<void(T)>> onStep,
                      TweenOptions options = {}) {
        std::function<void(const detail::TweenValues&)> step;
        if (onStep) step = [f = std::move(onStep)](const detail::TweenValues& v) { f(detail::Unpack<T>(v)); };
        return Start(detail::Pack(from), detail::Pack(to), duration, std::move(step), std::move(options));
    }

    /// Stops the tween silently; answers whether it was active.
    bool Cancel(TweenHandle handle);
    /// Stops every active tween owned by `owner`; answers how many.
    int Cancel(const GameObject& owner);
    void CancelAll();
    /// True from the start through the delay and the steps, false once completed, cancelled or stopped.
    bool IsActive(TweenHandle handle) const;
    std::size_t ActiveCount() const;

private:
    enum class State : std::uint8_t { Free, Running, Dead };
    struct Slot {
        std::uint32_t generation = 1;
        State state = State::Free;
        std::uint64_t startedAt = 0;
        detail::TweenValues from, to;
        float duration = 0;
        double elapsed = 0;  ///< starts at minus the delay
        Ease ease = Ease::Linear;
        EaseCurve curve;
        TweenLoop loop = TweenLoop::None;
        int plays = 1;  ///< -1: for ever
        TweenClock clock = TweenClock::Game;
        bool owned = false;
        std::weak_ptr<GameObject> owner;
        const GameObject* ownerAddress = nullptr;
        std::function<void(const detail::TweenValues&)> onStep;
        std::function<void()> onComplete;
    };

    TweenHandle Start(detail::TweenValues from, detail::TweenValues to, float duration,
                      std::function<void(const detail::TweenValues&)> onStep, TweenOptions options);
    void Step();
    void Advance(Slot& slot);
    void Kill(Slot& slot);
    void Release(std::uint32_t index);
    void ReleaseDead();
    void Emit(Slot& slot, const detail::TweenValues& value);
    /// Runs a callback of `slot`; an exception is logged and ends the tween.
    template <class F>
    void Guarded(Slot& slot, F&& call);

    Runtime& runtime_;
    int hookId_ = 0;
    std::deque<Slot> slots_;  ///< a deque: slots never move, even when a callback starts a tween
    std::vector<std::uint32_t> free_;
    std::uint64_t stepCount_ = 0;
    bool stepping_ = false;
    std::size_t deadCount_ = 0;
};

}  // namespace engine
