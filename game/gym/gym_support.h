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

class GameMaster;

/// Asks the screen for `orientation`; nothing without a screen service.
void SetScreenOrientation(engine::Runtime& rt, engine::ScreenOrientation orientation);

/// The device acceleration in g; resting flat without an accelerometer.
engine::Vec3 DeviceAcceleration(const engine::Runtime& rt);

/// What every gym does as it starts, with a game master: the main menu is to open on its main panel afterwards,
/// and on the first visit the map's gym is unlocked (with its three plays) and the progress saved.
void EnterGym(GameMaster& master, int mapIndex);

/// Pauses a gym: time scale 0, `isPaused` true and the pause window shown (PAUSEWINDOW_STATE_UPDATE 1).
void PauseGym(engine::Component& owner, bool& isPaused);
/// Resumes a paused gym: hides the pause window at once, then after 0.3 s of real time sets the time scale back to
/// 1 and `isPaused` false. Bound to `owner`, which holds `isPaused`.
engine::Routine ResumeGym(engine::Component& owner, bool& isPaused);

/// Leaves a gym scene: closes the curtain, waits 0.7 s of game time, turns the screen back to landscape-left and
/// loads the loading scene with `target` as the game master's next scene (the target itself without a game master).
/// An empty target is the main menu. Bound to `owner`.
engine::Routine GymChangeScene(engine::Component& owner, std::string target);

}  // namespace vexor
