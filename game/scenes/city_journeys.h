#pragma once

#include <string>

#include "game/scenes/race_journeys.h"

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// The facilities the city bot uses, in this order, before it lets the robot fall.
struct CityPlan {
    /// Fights the first enemies that come and picks up milk before anything else; a robot too weak for the level
    /// leaves them be and makes for its goal (the third level's robot for the hill race).
    bool fightFirst = true;
    /// Transforms into the car and back, drives to a boss altar, accepts its offer and fights the boss to the end
    /// (the first level's bosses).
    bool bossBattle = false;
    /// Enters the gym building, plays the dance it leads to and comes back to the level (the first level).
    bool gym = false;
    /// Walks into the mini-game altar, races the race it leads to (the kart race from the first level, the hill
    /// race from the third) and comes back to the level.
    bool miniGame = false;
    /// How the kart race's bot leaves the grid.
    RaceStart raceStart;
};

/// What the city bot saw of its run.
struct CityJourneyResult {
    /// The boss fought (its name on the boss bar) and the result its panel showed; -1 stars when no boss result
    /// was shown.
    std::string bossName;
    int bossStars = -1;
    int bossScore = 0;
    /// The kart race entered from the first level's mini-game altar.
    RaceJourneyResult race;
    /// The robot fell and the final result led back to the main menu; the final result's game score and the boss
    /// scores in it.
    bool fell = false;
    int finalScore = -1;
    int finalBossScore = -1;
};

/// What the colosseum bot saw of its run: the colosseum's result panel as shown, and the way out.
struct ColosseumJourneyResult {
    /// The mini-game altar of the second map led into the colosseum.
    bool entered = false;
    /// The robot it was played with, and its level and experience when the colosseum started.
    std::string robot;
    int levelBefore = -1;
    int expBefore = -1;
    /// The cows rescued and the enemies defeated on the HUD when the robot fell.
    int cowsOnHud = -1;
    int enemiesOnHud = -1;
    /// The result panel: cows rescued, enemies, score, the stars lit, and its level and experience lines.
    int cows = -1;
    int enemies = -1;
    int score = -1;
    int stars = -1;
    std::string level;
    int exp = -1;
    /// The final result led back to the main menu.
    bool backInMenu = false;
};

/// Plays the city level the runner has just entered from the menu as a player would, through the on-screen
/// joystick and game buttons: waits for the intro to hand over the controls, walks to the nearest enemy spot,
/// fights the enemies that come with the attack button, walks to a milk pack and picks it up, then uses the
/// facilities of `plan` (each game it leads to is played by its own bot and comes back to the level), and at last
/// lets the enemies bring the robot down: the final result shows, the run's score is sent (its dialog answered)
/// and the main-menu button leads back.
CityJourneyResult PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner, const CityPlan& plan = {});

/// Plays the second map's level the runner has just entered from the menu as a player would, through the on-screen
/// joystick and game buttons: waits for the intro to hand over the controls, walks into the mini-game altar and
/// accepts its offer; in the colosseum it rescues the cows in the middle, fights the enemies that come from the
/// edge with the attack and special buttons until they are worth `targetStars` stars, then lets them bring the
/// robot down: the result panel shows, the score is sent (its dialog answered) and the main-menu button leads back.
ColosseumJourneyResult PlayColosseumFromTheSecondMap(engine::Runtime& runtime, JourneyRunner& runner,
                                                     int targetStars = 2);

/// The journey's prepared save for the boss battles of the first map: the three bosses' Kivets scanned before, so
/// that their altars offer the battle. Written through the game's own save and said in the transcript. Needs the
/// game master with its progress (the main menu reached).
void PrepareFirstMapBossesSave(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
