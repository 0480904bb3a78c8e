#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// What the bot's race ended with, as the result panel showed it.
struct RaceJourneyResult {
    bool finished = false;
    int rank = 0;
    int stars = 0;
    int score = 0;
    int expGained = 0;
};

/// Plays the kart race the runner has just entered as a player would: chooses a car when the robot has none,
/// waits for the countdown, then holds the gas pedal and steers with the on-screen stick towards the waypoint its
/// kart heads for, lap after lap, until the race ends; checks the result against the saved progress (the best star
/// count kept as the first map's mini-game star, the experience added), answers the score dialog and leaves with
/// the end button for the scene it came from.
RaceJourneyResult PlayCityRace(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
