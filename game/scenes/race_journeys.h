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
    /// How often the bot found its kart gaining no ground and backed it off.
    int recoveries = 0;
};

/// How the bot leaves the grid: with `seconds` > 0 it first holds the gas with the stick at `steer` (−1 full left
/// to 1 full right) that long, as a child who steers off at the start and runs into a wall, then drives on.
struct RaceStart {
    float steer = 0;
    double seconds = 0;
};

/// Plays the kart race the runner has just entered as a player would: chooses a car when the robot has none,
/// waits for the countdown, leaves the grid as `start` says, then holds the gas pedal and steers with the on-screen
/// stick along the track's waypoints, lap after lap, until the race ends, backing off with the brake pedal and
/// turning back to the track whenever the kart gains no ground; checks the result against the saved progress (the best
/// star count kept as the first map's mini-game star, the experience added), answers the score dialog and leaves with
/// the end button for the scene it came from.
RaceJourneyResult PlayCityRace(engine::Runtime& runtime, JourneyRunner& runner, RaceStart start = {});

}  // namespace vexor
