#pragma once

#include <string_view>

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Plays the dance gym the runner has just entered as a player would: the start button, then for each dance the
/// dance button and a shake of the phone (the scripted accelerometer) on every beat of the song; checks the
/// result (three stars, one gym play used, the best star count kept, experience gained), answers the score
/// dialog and leaves with the end button for `backTo`: the main menu, or the city level it was entered from.
void PlayDanceGym(engine::Runtime& runtime, JourneyRunner& runner, std::string_view backTo = "MainMenu_Scene");

/// The journey's prepared save for the later gyms: the second and third city maps open, as after their cities
/// were won, so that the gym panel offers the pump-up and the chain reaction. Written through the game's own save
/// and said in the transcript. Needs the game master with its progress (the main menu reached).
void PrepareLaterMapsSave(JourneyRunner& runner);

/// Plays the pump-up gym the runner has just entered: in each of the three phases it waits for "MULAI!" and lifts
/// the phone in short strokes (the scripted accelerometer) for the five seconds; checks the result (three stars,
/// one of the gym's plays used while any are left, the best star count kept), answers the score dialog and any
/// note, and leaves with the end button for the main menu. Answers the gym's plays left before and after.
struct PumpUpPlay {
    int gymPlaysBefore = 0;
    int gymPlaysAfter = 0;
    bool noted = false;  ///< The note of a locked robot or a spent gym was shown.
};
PumpUpPlay PlayPumpUpGym(engine::Runtime& runtime, JourneyRunner& runner);

/// Plays the chain-reaction gym the runner has just entered: drags each piece of the layout shown from the tray to
/// its node with the pointer, presses start and tilts the phone (the scripted accelerometer) the way the charge has
/// to flow, piece by piece, to the end piece; checks the result ("SUCCESS!", stars, the best star count kept),
/// answers the score dialog or note and leaves with the end button for the main menu.
void PlayChainReactionGym(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
