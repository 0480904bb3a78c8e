#pragma once

#include <cstdint>

namespace engine {

/// The frame loop's clocks, as components read them.
///
/// - `timeScale` multiplies game time; 0 pauses it: `deltaTime` is then 0, game-second waits and fixed steps
///   stop, while frames, per-frame updates, real-second waits and condition waits go on.
/// - `deltaTime` is the scaled step of this frame (the real step capped at `maximumDeltaTime`, times the scale);
///   `unscaledDeltaTime` is the real step, uncapped. During the fixed steps (`FixedUpdate` and the FixedStep hooks)
///   `deltaTime` is `fixedDeltaTime`, so physics-step code reads the step it runs.
/// - `time` is game time (sum of `deltaTime`); `unscaledTime` sums the real steps; `realtimeSinceStartup` is the
///   real clock read at the start of this frame, minus the clock at runtime creation.
/// - `fixedDeltaTime` is the physics step in game seconds; `fixedTime` advances by it at each fixed step.
struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double realtimeSinceStartup = 0.0;
    std::int64_t frameCount = 0;
};

}  // namespace engine
