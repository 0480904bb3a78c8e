#pragma once

#include <utility>

namespace engine {

class GameServices;

/// The handle of one game-services call, for routines: `co_await WaitForOperation(op)`.
///
/// It is done in the frame in which the call completes, just before the call's callback runs, and then holds the
/// same result the callback got. When the services are destroyed before the call completes, it is done and
/// cancelled, its result stays the pending failure it was made with, and the callback is never called.
template <class R>
class ServiceOperation {
public:
    bool IsDone() const { return done_; }
    bool IsCancelled() const { return cancelled_; }
    /// The result once done; before that (and when cancelled) the pending failure it was made with.
    const R& result() const { return result_; }

    explicit ServiceOperation(R pending) : result_(std::move(pending)) {}

private:
    friend class GameServices;
    void Complete(R result) {
        result_ = std::move(result);
        done_ = true;
    }
    void Cancel() {
        cancelled_ = true;
        done_ = true;
    }

    R result_;
    bool done_ = false;
    bool cancelled_ = false;
};

}  // namespace engine
