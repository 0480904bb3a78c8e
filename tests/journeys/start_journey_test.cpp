#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexor/demo_environment.h"
#include "apps/vexor/demo_journey.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/platform/prefs.h"
#include "game/core/game_master.h"
#include "game/core/master_volume_controller.h"
#include "game/gym/gym_rules.h"
#include "game/gym/vexor_pump_up_manager.h"
#include "game/progress/player_data.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/gym_journeys.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {
namespace {

/// One launch of the game on a data folder, against the built-in reference server, played by the demo's journey.
struct Launch {
    std::string transcript;
    std::string failure;
    DemoJourneyResult result;
    std::string playerName;
    bool contestant = false;
    /// The clip the music plays at the end (the journey ends in the main menu).
    std::string music;
    /// The error lines of the game's log.
    std::vector<std::string> errors;
    /// The starter robots' and the scanned card's energy when the journey ended.
    std::map<std::string, int> energy;
    /// The scanned card is collected, as saved when the journey ended.
    bool scannedUnlocked = false;
    /// The hill race's best stars as saved (the third map's mini-game star) and the glider's best distance.
    int hillRaceStar = -1;
    int gliderBest = -1;
    /// The first map's mini-game star as saved when the journey ended.
    int miniGameStar = -1;
    /// The second map's mini-game star (the colosseum's) as saved when the journey ended.
    int colosseumStar = -1;
};

/// Runs at the end of a launch's journey, while the game still runs (the main menu shown).
using AfterJourney = std::function<void(engine::Runtime&, JourneyRunner&)>;

Launch PlayOnce(const std::filesystem::path& dataFolder, engine::DateTime now, DemoJourneyOptions journey,
                const AfterJourney& after = {}, const std::string& cameraCard = kDemoCardId, std::uint64_t seed = 1) {
    Launch launch;
    std::ostringstream log;
    DemoEnvironmentOptions options;
    options.dataFolder = dataFolder;
    options.contentSource = VEXOR_CONTENT_DIR;
    options.now = now;
    options.cameraCardId = cameraCard;
    DemoEnvironment environment(options, log);
    if (!environment.ok()) {
        launch.failure = environment.error();
        return launch;
    }
    // The player scans the card the environment's camera shows, as the demo does.
    journey.scanCardId = cameraCard;
    engine::Runtime runtime;
    InstallGameRuntime(runtime, environment.GameOptions(seed));
    {
        std::ostringstream transcript;
        JourneyRunner runner(runtime, transcript);
        launch.result = PlayDemoJourney(runtime, runner, journey);
        if (after && runner.ok()) after(runtime, runner);
        launch.transcript = transcript.str();
        launch.failure = runner.failure();
        for (const engine::LogLine& line : runtime.log().Lines())
            if (line.level == engine::LogLevel::Error) launch.errors.push_back(line.text);
        if (GameMaster* master = GameMaster::instance; master && master->playerData) {
            launch.playerName = master->playerData->playerName;
            launch.contestant = master->playerData->registerAsContestant;
            if (const MasterVolumeController* music = master->musicFXController;
                music && music->musicPlayer && music->musicPlayer->isPlaying() && music->musicPlayer->clip())
                launch.music = music->musicPlayer->clip()->name();
            for (const char* robot : {"VXR_UNIT_A", "VXR_UNIT_B", "VXR_BLAZE", kDemoCardId})
                launch.energy[robot] = master->playerData->VexorGetEnergy(robot);
            if (auto record = master->saveManager->LoadOrCreateData()) {
                const PlayerData saved = PlayerDataFromSave(*record, nullptr);
                launch.scannedUnlocked = saved.VexorGetUnlocked(kDemoCardId);
                launch.hillRaceStar = saved.MapSetMiniGameStar(2);
                launch.miniGameStar = saved.MapSetMiniGameStar(0);
                launch.colosseumStar = saved.MapSetMiniGameStar(1);
            }
            if (const auto* prefs = runtime.FindService<engine::Prefs>())
                launch.gliderBest = prefs->GetInt("GliderBestDistance", -1);
        }
    }
    UninstallGameRuntime(runtime);
    return launch;
}

/// The scores of game `gameId` the built-in server of `dataFolder` logged, in the order they came.
std::vector<long long> ServerScores(const std::filesystem::path& dataFolder, int gameId) {
    std::vector<long long> scores;
    sqlite3* db = nullptr;
    const std::string file = (dataFolder / "server" / "promoter.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT score FROM score_posts WHERE game_id = ? ORDER BY id", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_int(query, 1, gameId);
            while (sqlite3_step(query) == SQLITE_ROW) scores.push_back(sqlite3_column_int64(query, 0));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return scores;
}

class StartJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own, so runs side by side never share one.
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-journey-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
    const engine::DateTime now_ = *engine::DateTime::Parse("2026-03-14 09:30:00");
};

TEST_F(StartJourneyTest, AFirstStartRegistersAndAReturningStartLogsStraightIn) {
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.playArcade = true;
    journey.userName = "Budi & Sari";
    const Launch first = PlayOnce(folder_, now_, journey);
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_FALSE(first.result.returning);
    EXPECT_EQ(first.playerName, "Budi & Sari");
    EXPECT_TRUE(first.contestant);
    EXPECT_THAT(first.errors, ::testing::IsEmpty());
    EXPECT_THAT(first.music, ::testing::HasSubstr("menu_theme")) << "the main menu plays its own music";
    EXPECT_EQ(first.energy.at("VXR_UNIT_B"), 0) << "the first pick's only energy goes on the city";
    for (const char* step :
         {"scene StartUp_Scene", "scene Login_Scene", "Registrasi username 'Budi & Sari'",
          "Registrasi kompetisi telah berhasil", "scene Loading_Scene", "scene MainMenu_Scene",
          "== the collection deck", "55 cards, 1 collected", "Scanlah Kivets Unit Alfa di kemasan susu Brivanta",
          "request cid 30003", "request cid 30004", "monthly board: own rank 1", "overall board: own rank 1",
          "chooses the third map", "scene VexorCoreGame_Level3", "Ayo mainkan Extra Challenge",
          "holds the gas pedal down", "shows: EXCELLENT", "== hill race: 3 stars", "presses \"Glider\"",
          "scene VexorMiniGame_Glider", "presses \"Ulangi\"", "REKOR BARU!"})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    // The hill race driven to the finish keeps its three stars; the glider's first flight is its best.
    EXPECT_EQ(first.hillRaceStar, 3);
    EXPECT_GT(first.gliderBest, 0);
    // The city: the bot fights with the joystick and the attack button, picks up milk, lets the robot fall; the
    // final result shows and the run's scores reach the server before the main menu opens.
    for (const char* step :
         {"scene VexorCoreGame_Level1", "enemies come", "picks it up", "shows: GAME OVER", "== final result: score",
          "request cid 20002 score -> 200", "Score berhasil terkirim", "presses \"MENU UTAMA\""})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    EXPECT_EQ(first.transcript.find("== 0 enemies come"), std::string::npos) << first.transcript;

    // The hill race and the glider were played once; the returning start leaves them out.
    journey.playArcade = false;
    const Launch again = PlayOnce(folder_, now_.AddDays(1), journey);
    ASSERT_EQ(again.failure, "") << again.transcript;
    EXPECT_TRUE(again.result.returning);
    EXPECT_EQ(again.playerName, "Budi & Sari");
    EXPECT_TRUE(again.contestant);
    EXPECT_EQ(again.transcript.find("Registrasi"), std::string::npos) << again.transcript;
    EXPECT_NE(again.transcript.find("scene MainMenu_Scene"), std::string::npos) << again.transcript;
    EXPECT_THAT(again.errors, ::testing::IsEmpty());
    // The spent energy was saved: the first launch's two cities spent two starters' energy, so the next start
    // takes the third.
    EXPECT_EQ(first.energy.at("VXR_UNIT_A") + first.energy.at("VXR_BLAZE"), 1) << first.transcript;
    EXPECT_EQ(again.energy.at("VXR_UNIT_B"), 0);
    EXPECT_EQ(again.energy.at("VXR_UNIT_A") + again.energy.at("VXR_BLAZE"), 0) << again.transcript;
}

/// What a Kivet scan leaves behind: the character unlocked and the progress saved.
void ScanAsTheScanSceneDoes(const char* cid) {
    GameMaster& master = *GameMaster::instance;
    master.playerData->VexorSetUnlocked(cid, true, *engine::DateTime::Parse("2026-03-14 10:00:00"));
    master.SavePlayerData();
}

bool SavedUnlocked(const char* cid) {
    auto record = GameMaster::instance->saveManager->LoadOrCreateData();
    return record && PlayerDataFromSave(*record, nullptr).VexorGetUnlocked(cid);
}

TEST_F(StartJourneyTest, ACombinedRobotIsFormedInTheDeckOnceItsLastPartIsScanned) {
    // Nova Gigas is made of Blaze Runner (a starter), Torque Hauler and Gale Striker.
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    bool formedTooEarly = true;
    const Launch first = PlayOnce(folder_, now_, journey, [&](engine::Runtime&, JourneyRunner&) {
        ScanAsTheScanSceneDoes("VXR_BLAZE");
        ScanAsTheScanSceneDoes("VXR_TORQUE");
        formedTooEarly = GameMaster::instance->playerData->VexorGetUnlocked("VXR_NOVA");
    });
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_FALSE(formedTooEarly) << "one part was still missing";

    // The next day the camera shows the last part's card: the player scans it, and the deck forms the robot.
    bool formedAfterScan = false;
    const Launch second = PlayOnce(
        folder_, now_.AddDays(1), journey,
        [&](engine::Runtime&, JourneyRunner&) { formedAfterScan = SavedUnlocked("VXR_NOVA"); }, "VXR_GALE");
    ASSERT_EQ(second.failure, "") << second.transcript;
    EXPECT_EQ(second.result.scan, ScanOutcome::Unlocked) << second.transcript;
    EXPECT_NE(second.transcript.find("detail card: Gale Striker, Level 1"), std::string::npos) << second.transcript;
    EXPECT_TRUE(formedAfterScan) << "the deck forms and saves the robot once the last part is scanned";

    bool saved = false;
    const Launch third = PlayOnce(folder_, now_.AddDays(2), journey,
                                  [&](engine::Runtime&, JourneyRunner&) { saved = SavedUnlocked("VXR_NOVA"); });
    ASSERT_EQ(third.failure, "") << third.transcript;
    EXPECT_NE(third.transcript.find("55 cards, 5 collected"), std::string::npos) << third.transcript;
    EXPECT_TRUE(saved) << "the deck saves the robot it formed";
    EXPECT_THAT(third.errors, ::testing::IsEmpty());
}

/// A session that races the kart race from the first city level and leaves out the other games.
DemoJourneyOptions KartRaceJourney() {
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.kartRace = true;
    return journey;
}

TEST_F(StartJourneyTest, TheKartRaceIsDrivenRoundItsLapsAndItsResultIsKeptAndSent) {
    const Launch first = PlayOnce(folder_, now_, KartRaceJourney());
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_THAT(first.errors, ::testing::IsEmpty());
    const RaceJourneyResult& race = first.result.city.race;
    EXPECT_TRUE(race.finished) << first.transcript;
    EXPECT_GE(race.rank, 1) << "the bot's kart crosses the line after its laps";
    EXPECT_LE(race.rank, 3);
    for (const char* step : {"scene VexorMiniGame_CityRace", "GO!", "2 Laps to collect left", "One Lap left",
                             "Objective complete: Complete 3 Laps", "the race ends: won", "Score berhasil terkirim"})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    EXPECT_EQ(first.miniGameStar, race.stars) << "the race's stars are saved as the first map's mini-game star";
    // The demo's robot was never scanned: it scores, and the server gets the score, but it gains no experience.
    EXPECT_EQ(race.expGained, 0);
    EXPECT_EQ(ServerScores(folder_, 13), std::vector<long long>{race.score});
}

TEST_F(StartJourneyTest, TheKartBotFinishesItsLapsFromABadStartAndUnderOtherSeeds) {
    // Other seeds change the rivals and the race; a start with the stick held over runs the kart into a wall,
    // where the bot has to notice it gains no ground and back off through the pedals and the stick.
    const struct {
        std::uint64_t seed;
        RaceStart start;
        bool intoAWall;
    } cases[] = {
        {2, {}, false},     {3, {}, false},     {4, {}, false},    {1, {-1, 6}, true},
        {5, {-1, 6}, true}, {6, {-1, 8}, true}, {7, {1, 8}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", stick " + std::to_string(c.start.steer) + " for " +
                     std::to_string(c.start.seconds) + " s");
        DemoJourneyOptions journey = KartRaceJourney();
        journey.raceStart = c.start;
        const Launch launch = PlayOnce(folder_ / std::to_string(&c - cases), now_, journey, {}, kDemoCardId, c.seed);
        ASSERT_EQ(launch.failure, "") << launch.transcript;
        const RaceJourneyResult& race = launch.result.city.race;
        EXPECT_TRUE(race.finished) << launch.transcript;
        if (c.intoAWall) {
            EXPECT_GE(race.recoveries, 1) << launch.transcript;
            EXPECT_NE(launch.transcript.find("gains no ground: backs off"), std::string::npos) << launch.transcript;
        }
    }
}

/// The saved progress of the first map's bosses and of a robot.
struct CityProgress {
    std::vector<int> bossStars;
    int lv = 0, exp = 0;
};
CityProgress SavedCityProgress(const std::string& robot) {
    CityProgress p;
    auto record = GameMaster::instance->saveManager->LoadOrCreateData();
    if (!record) return p;
    const PlayerData saved = PlayerDataFromSave(*record, nullptr);
    for (int area = 0; area < 3; ++area) p.bossStars.push_back(saved.MapGetBossStar(0, area));
    p.lv = saved.VexorGetLV(robot);
    p.exp = saved.VexorGetExp(robot);
    return p;
}

TEST_F(StartJourneyTest, TheCityBotWinsABossBattleDancesInTheGymAndTheRunIsKeptAndSent) {
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.bossBattle = true;
    journey.cityGym = true;
    journey.scannedRobot = true;
    CityProgress progress;
    const Launch first = PlayOnce(folder_, now_, journey, [&](engine::Runtime&, JourneyRunner&) {
        progress = SavedCityProgress("VXR_UNIT_B");
    });
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_THAT(first.errors, ::testing::IsEmpty());
    const CityJourneyResult& city = first.result.city;
    for (const char* step : {"transforms into the car", "transforms back into the robot", "Ayo kalahkan",
                             "boss battle against", "Kerja bagus!", "presses \"LANJUT\"", "Ayo mainkan Brivanta Gym",
                             "scene BrivantaGym_VexorDance", "back in the city: calories", "GAME OVER"})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    ASSERT_TRUE(city.fell) << first.transcript;

    // The boss's stars are kept in its area's slot of the first map, and its score is in the final result.
    ASSERT_GE(city.bossStars, 1) << first.transcript;
    EXPECT_THAT(progress.bossStars, ::testing::UnorderedElementsAre(city.bossStars, 0, 0));
    EXPECT_EQ(city.bossScore, city.bossStars * 850);
    EXPECT_EQ(city.finalBossScore, city.bossScore);
    // The battle's experience (a quarter of its score) and the dance's lifted the scanned robot past level 1.
    EXPECT_NE(first.transcript.find("experience " + std::to_string(city.bossScore / 4)), std::string::npos)
        << first.transcript;
    EXPECT_GE(progress.lv, 2) << first.transcript;
    // The server keeps the run's score (game 1) and the boss area's score (game 2 + area); the others are 0.
    const std::vector<long long> run = ServerScores(folder_, 1);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0], city.finalScore - city.finalBossScore);
    long long bossScores = 0;
    for (int area = 0; area < 3; ++area) {
        const std::vector<long long> scores = ServerScores(folder_, 2 + area);
        ASSERT_EQ(scores.size(), 1u) << area;
        EXPECT_EQ(scores[0], progress.bossStars[static_cast<std::size_t>(area)] * 850) << area;
        bossScores += scores[0];
    }
    EXPECT_EQ(bossScores, city.bossScore);
}

TEST_F(StartJourneyTest, TheColosseumBotRescuesCowsFightsForStarsAndTheResultIsKeptAndSent) {
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.colosseum = true;
    journey.scannedRobot = true;
    std::map<std::string, CityProgress> progress;
    const Launch first = PlayOnce(folder_, now_, journey, [&](engine::Runtime&, JourneyRunner&) {
        for (const char* robot : {"VXR_UNIT_A", "VXR_UNIT_B", "VXR_BLAZE", kDemoCardId})
            progress[robot] = SavedCityProgress(robot);
    });
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_THAT(first.errors, ::testing::IsEmpty());
    for (const char* step :
         {"uses a prepared save: the second and third city maps open", "chooses the second map",
          "scene VexorCoreGame_Level2", "Ayo mainkan Extra Challenge", "scene VexorMiniGame_Colloseum",
          "walks into the cows", "fights what comes", "shows: GAME OVER", "== colosseum result",
          "Score berhasil terkirim", "presses \"MENU UTAMA\""})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    const ColosseumJourneyResult& arena = first.result.colosseum;
    ASSERT_TRUE(arena.entered) << first.transcript;
    EXPECT_TRUE(arena.backInMenu) << first.transcript;

    // The panel counts what the HUD counted: the cows rescued and the enemies defeated; the score is 13 an enemy
    // and one for every 30 cows begun, and its stars are those of the thresholds 130, 260 and 390 it reached.
    EXPECT_GE(arena.cows, 1) << first.transcript;
    EXPECT_EQ(arena.cows, arena.cowsOnHud);
    EXPECT_EQ(arena.enemies, arena.enemiesOnHud);
    EXPECT_EQ(arena.score, (arena.cows + 29) / 30 + 13 * arena.enemies);
    EXPECT_EQ(arena.stars, (arena.score >= 130) + (arena.score >= 260) + (arena.score >= 390));
    EXPECT_GE(arena.stars, 1) << "the bot fights for stars\n" << first.transcript;
    // Its stars are kept as the second map's mini-game star, which counts towards the third map.
    EXPECT_EQ(first.colosseumStar, arena.stars);
    // The scanned robot gains a quarter of the score (no boss was won in this run): added to what it had, or a
    // level up that drops the surplus.
    EXPECT_EQ(arena.exp, arena.score / 4);
    ASSERT_TRUE(progress.contains(arena.robot)) << arena.robot;
    const CityProgress& robot = progress.at(arena.robot);
    EXPECT_TRUE((robot.lv == arena.levelBefore && robot.exp == arena.expBefore + arena.exp) ||
                (robot.lv == arena.levelBefore + 1 && robot.exp == 0))
        << arena.robot << " from level " << arena.levelBefore << ", experience " << arena.expBefore << " to level "
        << robot.lv << ", experience " << robot.exp;
    EXPECT_EQ(arena.level, "Level " + std::to_string(robot.lv));
    // The server keeps the colosseum's score as game 14.
    EXPECT_EQ(ServerScores(folder_, 14), std::vector<long long>{arena.score});
}

/// How often `fragment` occurs in `transcript`.
std::size_t Count(const std::string& transcript, const std::string& fragment) {
    std::size_t n = 0;
    for (std::size_t at = transcript.find(fragment); at != std::string::npos; at = transcript.find(fragment, at + 1))
        ++n;
    return n;
}

TEST_F(StartJourneyTest, TheCameraCardUnlocksItsRobotOnceAndRefillsAtMostOnceADay) {
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.funZoneAndPoster = true;
    const Launch first = PlayOnce(folder_, now_, journey);
    ASSERT_EQ(first.failure, "") << first.transcript;
    EXPECT_EQ(first.result.scan, ScanOutcome::Unlocked) << first.transcript;
    EXPECT_TRUE(first.scannedUnlocked) << "the unlock is saved";
    EXPECT_EQ(first.energy.at(kDemoCardId), 3);
    EXPECT_THAT(first.errors, ::testing::IsEmpty());
    for (const char* step :
         {"scene ScanKivets_Scene", "Kamu berhasil mendapatkan Kivets", "Rivet Ram", "request cid 20001",
          "the scanned card VXR_RIVET is collected", "detail card: Rivet Ram, Level 1", "berhasil didaftarkan",
          "score sebesar 150 poin", "monthly board: own rank 1"})
        EXPECT_NE(first.transcript.find(step), std::string::npos) << step << "\n" << first.transcript;
    // The report leaves once per scan (the card's, then the poster's), and the server counts its score on the boards.
    EXPECT_EQ(Count(first.transcript, "request cid 20001"), 2u) << first.transcript;
    EXPECT_FALSE(first.result.posterCharacter.empty()) << "the poster is found on the camera\n" << first.transcript;
    // The fun zone found the front camera's face, and its photo and video went into the gallery.
    EXPECT_TRUE(first.result.funZone.faceFound) << first.transcript;
    EXPECT_EQ(first.result.funZone.photos, 1) << first.transcript;
    EXPECT_EQ(first.result.funZone.videos, 1) << first.transcript;

    // The same card again the same day: no second refill.
    const Launch sameDay = PlayOnce(folder_, now_.AddHours(2), journey);
    ASSERT_EQ(sameDay.failure, "") << sameDay.transcript;
    EXPECT_EQ(sameDay.result.scan, ScanOutcome::AlreadyRefilledToday) << sameDay.transcript;
    EXPECT_NE(sameDay.transcript.find("Isilah kembali esok hari!"), std::string::npos) << sameDay.transcript;
    EXPECT_NE(sameDay.transcript.find("request cid 20001"), std::string::npos) << "each scan is reported";
    EXPECT_TRUE(sameDay.scannedUnlocked);
    // The gallery keeps the earlier launch's photo and video beside the new ones.
    EXPECT_EQ(sameDay.result.funZone.photos, 2) << sameDay.transcript;
    EXPECT_EQ(sameDay.result.funZone.videos, 2) << sameDay.transcript;

    // The next day it refills.
    const Launch nextDay = PlayOnce(folder_, now_.AddDays(1), journey);
    ASSERT_EQ(nextDay.failure, "") << nextDay.transcript;
    EXPECT_EQ(nextDay.result.scan, ScanOutcome::Refilled) << nextDay.transcript;
    EXPECT_EQ(nextDay.energy.at(kDemoCardId), 3);
}

/// From the main menu, the pump-up on the gym path with the robot the panel picks, scanned first (as the scan
/// scene leaves it) when `scan`.
PumpUpPlay PumpUpWithPickedRobot(engine::Runtime& runtime, JourneyRunner& runner, bool scan) {
    runner.PressWhenReady("Canvas/MainPanel/Gym");
    runner.Choose("Canvas/GymPanel/PumpUp", "the pump-up game");
    runner.WaitForShown("Canvas/CharacterPanel/Play");
    runner.WaitUntil([] { return !GameMaster::instance->selectedCID.empty(); }, "a robot to be picked");
    if (scan) {
        runner.Tell("the robot the panel picks, " + GameMaster::instance->selectedCID + ", was scanned before");
        ScanAsTheScanSceneDoes(GameMaster::instance->selectedCID.c_str());
    }
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("BrivantaGym_VexorPumpUp", 120)) return {};
    return PlayPumpUpGym(runtime, runner);
}

TEST_F(StartJourneyTest, TheLaterGymsArePlayedAndTheFourthPumpUpOfADayGivesNoExperience) {
    std::vector<PumpUpPlay> plays;
    DemoJourneyOptions journey = DemoJourneyOptions::Bare();
    journey.laterGyms = true;
    const Launch launch =
        PlayOnce(folder_, now_, journey, [&](engine::Runtime& runtime, JourneyRunner& runner) {
            runner.PressWhenReady("Canvas/OptionsPanel/Back");
            // Two of today's three pump-up plays were made before this launch.
            runner.Tell("uses a prepared save: one pump-up play left today");
            GameMaster::instance->playerData->MapSetGymEnergy(VexorPumpUpManager::kMapIndex, 1);
            GameMaster::instance->SavePlayerData();
            for (int i = 0; i < 2 && runner.ok(); ++i)
                plays.push_back(PumpUpWithPickedRobot(runtime, runner, i == 0));
        });
    ASSERT_EQ(launch.failure, "") << launch.transcript;
    EXPECT_THAT(launch.errors, ::testing::IsEmpty());
    for (const char* step :
         {"uses a prepared save: the second and third city maps open", "scene BrivantaGym_VexorPumpUp", "Excelent",
          "scene BrivantaGym_VexorChainReaction", "drags piece 0 to node", "tilts the phone piece by piece", "SUCCESS!",
          "EXCELENT", "request cid 20002"})
        EXPECT_NE(launch.transcript.find(step), std::string::npos) << step << "\n" << launch.transcript;
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].gymPlaysBefore, 1);
    EXPECT_EQ(plays[0].gymPlaysAfter, 0);
    EXPECT_FALSE(plays[0].noted) << "the last play of the day counts in full";
    EXPECT_EQ(plays[1].gymPlaysAfter, 0);
    EXPECT_TRUE(plays[1].noted);
    EXPECT_NE(launch.transcript.find(std::string(kGymWideSpentMessage)), std::string::npos) << launch.transcript;
}

}  // namespace
}  // namespace vexor::app
