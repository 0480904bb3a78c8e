#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Drives the hill race the runner has just entered as a player would: chooses a car first when the robot has
/// none, holds the gas pedal to the finish, checks the win and the stars kept as the third map's mini-game star,
/// answers the score dialog and leaves with the end button for the scene the race was entered from.
void PlayHillRace(engine::Runtime& runtime, JourneyRunner& runner);

/// Flies the glider the runner has just entered: starts, steers through the gaps by holding the screen to climb
/// and letting go to sink, picks the items on the way, then lets the glider sink until it crashes; checks the
/// result, retries once, flies a shorter flight and checks that the best distance stays, then goes back to the
/// main menu.
void FlyGlider(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
