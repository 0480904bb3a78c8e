#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Plays the city level the runner has just entered as a player would, through the on-screen joystick and game
/// buttons: waits for the intro to hand over the controls, walks to the nearest enemy spot, fights the enemies
/// that come with the attack button, walks to a milk pack and picks it up, then lets the enemies bring the robot
/// down: the final result shows, the run's score is sent (its dialog answered) and the main-menu button leads back.
/// On a return visit (`returnVisit`) the level starts at once, without the intro.
void PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner, bool returnVisit = false);

}  // namespace vexor
