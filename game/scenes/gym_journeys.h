#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Plays the dance gym the runner has just entered as a player would: the start button, then for each dance the
/// dance button and a shake of the phone (the scripted accelerometer) on every beat of the song; checks the
/// result (three stars, one gym play used, the best star count kept, experience gained), answers the score
/// dialog and leaves with the end button for the main menu.
void PlayDanceGym(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
