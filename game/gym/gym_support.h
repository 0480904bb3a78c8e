#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/platform/screen.h"

namespace engine {
class Component;
class Runtime;
}  // namespace engine

namespace vexor {

/// Asks the screen for `orientation`; nothing without a screen service.
void SetScreenOrientation(engine::Runtime& rt, engine::ScreenOrientation orientation);

/// The device acceleration in g; resting flat without an accelerometer.
engine::Vec3 DeviceAcceleration(const engine::Runtime& rt);

/// Leaves a gym scene: closes the curtain, waits 0.7 s of game time, turns the screen back to landscape-left and
/// loads the loading scene with `target` as the game master's next scene (the target itself without a game master).
/// An empty target is the main menu. Bound to `owner`.
engine::Routine GymChangeScene(engine::Component& owner, std::string target);

}  // namespace vexor
