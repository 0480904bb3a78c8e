#pragma once

#include <chrono>

namespace vexor::test {

/// How long a test waits on an event that comes from another thread or over loopback (a transfer, a server's log
/// line, a worker's result). Far beyond what the event takes on a loaded machine under the sanitizers: the bound
/// only ends a test whose event never comes, so it is wall time, not a number of frames.
inline constexpr std::chrono::seconds kPatience{60};

/// Calls `step` until `done` holds or `patience` of wall time has passed; answers `done()`.
template <class Done, class Step>
bool StepUntil(Done&& done, Step&& step, std::chrono::steady_clock::duration patience = kPatience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return done();
        step();
    }
    return true;
}

}  // namespace vexor::test
