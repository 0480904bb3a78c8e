#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Plays the city level the runner has just entered as a player would, through the on-screen joystick and game
/// buttons: waits for the intro to hand over the controls, walks into the streets towards the enemies, fights
/// those that come with the attack button, transforms into the car and back, then leaves through the pause
/// window's quit for the main menu. Notes the run's scores as the HUD shows them.
void PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
