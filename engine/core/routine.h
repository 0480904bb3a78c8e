#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineEntry;

namespace detail {
/// Records that a child routine bound to `owner` runs inside `entry` (until it ends), so destroying `owner` stops
/// the whole routine and the child never resumes on freed memory.
void PushOwner(RoutineEntry* entry, Component* owner);
void PopOwner(RoutineEntry* entry, Component* owner);
}  // namespace detail

/// A resumable routine: a C++20 coroutine returning `Routine`, started through `Component::StartRoutine` (or the
/// scheduler) and stepped by the frame loop.
///
/// Contracts:
/// - Starting a routine runs it at once, inside the starting call, up to its first wait.
/// - `co_await` on another `Routine` runs that child at once, inside the awaiting routine; the parent resumes as soon
///   as the child ends (in the same step). Stopping the parent destroys the child with it. An exception escaping a
///   child reaches the parent at its `co_await`; one escaping the outermost routine ends it and is logged.
/// - A routine is owned by a component (or by nobody, when started on the scheduler without an owner) and ends when
///   that component's object is destroyed or deactivated; disabling the component alone does not stop it.
/// - A member coroutine of a component (and a free coroutine whose first parameter is a component reference) is
///   bound to that component: whoever starts it, that component owns it. A bound child awaited by another routine
///   also ties the parent to the child's component while the child runs. So a routine can never resume on a
///   destroyed component; only routines started on the scheduler with no owner and bound to nobody run unowned,
///   and those must touch no component.
/// - Timed, frame and condition waits resume at the earliest in the next frame's routine step; a condition that
///   already holds when awaited, or an operation already done, continues at once without suspending.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;          ///< The scheduler entry this routine (or its outermost parent) runs in.
        std::coroutine_handle<> continuation;   ///< The awaiting parent, when run as a child.
        std::exception_ptr error;
        Component* boundOwner = nullptr;        ///< The component this coroutine is a member of, if any.

        promise_type() noexcept = default;
        /// Chosen for member coroutines of components (the object is the first argument) and for free coroutines
        /// whose first parameter is a component.
        /// (A lambda's closure, still incomplete inside its own body, fails the first test without being inspected.)
        template <class Self, class... Args>
            requires requires(Self& s) {
                { s.CanOwnRoutines() } -> std::same_as<bool>;
            } && std::is_base_of_v<Component, std::remove_cvref_t<Self>>
        explicit promise_type(Self& self, Args&&...) noexcept
            : boundOwner(const_cast<Component*>(static_cast<const Component*>(std::addressof(self)))) {}

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }
    /// The component this routine is bound to (see the contracts above), or null.
    Component* BoundOwner() const { return handle_ ? handle_.promise().boundOwner : nullptr; }

    // Awaiting a child routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class ParentPromise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<ParentPromise> parent) noexcept {
        promise_type& child = handle_.promise();
        child.entry = parent.promise().entry;
        child.continuation = parent;
        if (child.boundOwner && child.entry) detail::PushOwner(child.entry, child.boundOwner);
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Identifies a started routine; stays valid (and answers "not running") after the routine ends.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Condition };

namespace detail {
/// Records the wait of the routine suspended at `h` in its scheduler entry.
void SuspendIn(Routine::Handle h, WaitKind kind, double seconds, void* object, bool (*ready)(void*));
}  // namespace detail

/// Resumes in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendIn(h, WaitKind::NextFrame, 0, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame (after late updates), or of the next frame when awaited during the
/// end-of-frame step itself.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendIn(h, WaitKind::EndOfFrame, 0, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time: frozen while the time scale is 0. A zero or negative wait lasts one frame.
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendIn(h, WaitKind::GameSeconds, seconds, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale. A zero or negative wait lasts one frame.
struct WaitForRealSeconds {
    double seconds;
    explicit WaitForRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendIn(h, WaitKind::RealSeconds, seconds, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

/// Waits until `condition()` holds, checking it once per frame in the routine step. Holds at once: no wait.
template <class F>
struct WaitUntil {
    F condition;
    explicit WaitUntil(F f) : condition(std::move(f)) {}
    bool await_ready() { return static_cast<bool>(condition()); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendIn(h, WaitKind::Condition, 0, this, [](void* self) {
            return static_cast<bool>(static_cast<WaitUntil*>(self)->condition());
        });
    }
    void await_resume() const noexcept {}
};

/// Waits while `condition()` holds, checking it once per frame in the routine step. Already false: no wait.
template <class F>
struct WaitWhile {
    F condition;
    explicit WaitWhile(F f) : condition(std::move(f)) {}
    bool await_ready() { return !static_cast<bool>(condition()); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendIn(h, WaitKind::Condition, 0, this, [](void* self) {
            return !static_cast<bool>(static_cast<WaitWhile*>(self)->condition());
        });
    }
    void await_resume() const noexcept {}
};

/// An operation that completes later on the main thread (web request, asset load, service call).
template <class T>
concept AsyncOperationLike = requires(const T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};

/// Waits until the operation is done; the operation is kept alive by the awaiter.
template <AsyncOperationLike T>
struct WaitForOperation {
    std::shared_ptr<T> operation;
    explicit WaitForOperation(std::shared_ptr<T> op) : operation(std::move(op)) {}
    bool await_ready() const { return !operation || operation->IsDone(); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendIn(h, WaitKind::Condition, 0, this, [](void* self) {
            return static_cast<bool>(static_cast<WaitForOperation*>(self)->operation->IsDone());
        });
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
