#pragma once

#include <string>

#include "apps/vexor/demo_scan_journey.h"
#include "game/scenes/funzone_journeys.h"
#include "game/scenes/city_journeys.h"

namespace engine {
class Runtime;
}

namespace vexor {
class JourneyRunner;
}

namespace vexor::app {

struct DemoJourneyOptions {
    std::string userName = "Demo Pemain";
    /// The birth month and year given for the competition (a child of ten at the default demo date).
    int birthMonth = 6;
    int birthYear = 2016;
    /// Enter the competition after the user name (a refusal by the server is told and the journey goes on without
    /// it); false skips it ("Lewati"), for a server that cannot check the ID tokens this run's game services sign.
    bool enterCompetition = true;
    /// The Kivet card the run's camera shows: scanned from the deck after the city; empty skips the scan.
    std::string scanCardId;
    /// After the boards: the fun zone (a mask, a photo, a video, the gallery) and the poster scan.
    bool funZoneAndPoster = true;
    /// After the dance, also play the pump-up and the chain reaction, on a save prepared to open their maps.
    bool laterGyms = true;
    /// After the options: prepare the save with the stars that open the FINAL map, enter the final battle from
    /// the map panel and fight the boss.
    bool finalBattle = false;
    /// Drive the hill race and fly the glider after the gym game.
    bool playArcade = true;
    /// The journey may prepare the save for the parts that need it (the first map's bosses scanned, the third map
    /// open); false leaves the player's progress as the journey earns it, and those parts are left out.
    bool prepareSaves = true;
    /// In the first city level: transform into the car and back and win a boss battle at an altar, on a save
    /// prepared with the first map's bosses scanned.
    bool bossBattle = true;
    /// The robots the city levels start with were scanned before (a prepared save), so their games give them
    /// experience.
    bool scannedRobot = false;
    /// In the first city level: enter the gym building, dance and come back.
    bool cityGym = true;
    /// In the first city level: race the kart race through the mini-game altar and come back.
    bool kartRace = true;
    /// How the kart race's bot leaves the grid (straight on unless told).
    RaceStart raceStart;
    /// After the arcade games: the second map's level and the colosseum behind its mini-game altar, on a save
    /// prepared to open that map (or the player's own progress when it has opened it).
    bool colosseum = false;

    /// The start-up, the log-in and the menus only: every game and optional part left out, for a caller to turn on
    /// the ones it plays.
    static DemoJourneyOptions Bare() {
        DemoJourneyOptions options;
        options.funZoneAndPoster = options.laterGyms = options.playArcade = false;
        options.bossBattle = options.cityGym = options.kartRace = false;
        return options;
    }
};

struct DemoJourneyResult {
    /// True when the data folder already held a registered player.
    bool returning = false;
    /// How the scan went (`ScanOutcome`); None when there was no scan or it did not finish.
    ScanOutcome scan = ScanOutcome::None;
    /// How the first city level went: its boss battle and the kart race entered from its mini-game altar.
    CityJourneyResult city;
    /// How the colosseum went, entered through the second city level.
    ColosseumJourneyResult colosseum;
    /// What the visit to the fun zone left in the gallery.
    FunZoneVisit funZone;
    /// The character the poster scan showed; empty when the poster was not found.
    std::string posterCharacter;
    /// One line on how the journey went ("first start: ...").
    std::string summary;
};

/// Plays the game from launch to the main menu on a runtime set up by `InstallGameRuntime`: a first start
/// (start-up with the cloud fetch, version check, user-name registration, log-in, competition registration with a
/// birth date, arrival in the main menu) or, when the data folder already holds a registered player, a returning
/// start (start-up without sign-in, log-in, main menu). From the main menu it then starts the city (map, no
/// power-up, a robot), comes back, scans the camera's Kivet card from the deck (with `scanCardId`), visits the
/// collection deck and the leaderboards, visits the fun zone (a mask, a photo, a video, the gallery) and scans the
/// poster, starts a gym game (and, with `laterGyms`, the pump-up and the chain reaction on a save prepared to open
/// them), comes back and opens the options. Each step is made through `runner`, and each choice is told in its
/// transcript; the first step that cannot be made is in `runner.failure()`.
DemoJourneyResult PlayDemoJourney(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options);

}  // namespace vexor::app
