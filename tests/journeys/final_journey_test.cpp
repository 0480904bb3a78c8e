/*
 * Plays the demo's journey up to the final battle and judges it by its transcript, the error log
 * and the saved stars. The fixture gives each test a temporary folder, and PlayFromContent builds
 * the environment, installs the game, plays and copies the findings into a Run before the game is
 * uninstalled. One test uses the content as it stands, the other a copy whose arena mode is
 * changed. Both end in ExpectTheResultKept, which accepts a win or a loss as long as the kept
 * stars agree with it.
 */
#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexor/demo_environment.h"
#include "apps/vexor/demo_journey.h"
#include "engine/core/runtime.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {
namespace {

/// The demo's journey with the final battle, on a fresh data folder against the built-in reference server.
class FinalJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-final-journey-XXXXXX").string();
        // mkdtemp fills in the X's inside pattern itself, so folder_ can only be taken from it
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing out of TearDown.
        std::filesystem::remove_all(folder_, ignored);
    }

    struct Run {
        std::string transcript, failure;
        std::vector<std::string> errors;
        // Stays -1 when no saved record could be read, which sets that apart from a saved 0.
        int finalStars = -1;
    };
    /// Plays the demo's journey with the final battle from the content in `content`.
    Run PlayFromContent(const std::filesystem::path& content) {
        Run run;
        std::ostringstream log;
        DemoEnvironmentOptions options;
        options.dataFolder = folder_;
        options.contentSource = content;
        options.now = *engine::DateTime::Parse("2026-03-14 09:30:00");
        options.cameraCardId = kDemoCardId;
        DemoEnvironment environment(options, log);
        EXPECT_TRUE(environment.ok()) << environment.error();
        // ASSERT macros need a function returning void, so the check above only records the
        // failure and this line does the leaving.
        if (!environment.ok()) return run;
        DemoJourneyOptions journey = DemoJourneyOptions::Bare();
        journey.scanCardId = kDemoCardId;
        journey.finalBattle = true;

        engine::Runtime runtime;
        InstallGameRuntime(runtime, environment.GameOptions());
        {
            // The runner holds on to runtime and out, so this scope ends it before the game is
            // uninstalled. The log and the save are read in here too, while GameMaster::instance
            // can still be reached.
            std::ostringstream out;
            JourneyRunner runner(runtime, out);
            PlayDemoJourney(runtime, runner, journey);
            run.transcript = out.str();
            run.failure = runner.failure();
            for (const engine::LogLine& line : runtime.log().Lines())
                if (line.level == engine::LogLevel::Error) run.errors.push_back(line.text);
            if (GameMaster* master = GameMaster::instance; master && master->saveManager)
                if (auto record = master->saveManager->LoadOrCreateData())
                    run.finalStars = PlayerDataFromSave(*record, nullptr).MapGetBossStar(3, 0);
        }
        UninstallGameRuntime(runtime);
        return run;
    }
    /// The result kept and the way back, whichever mode was fought.
    static void ExpectTheResultKept(const Run& run, const std::string& battle) {
        // The fight may go either way, but a win must bring exactly 2 stars and a loss 0; the
        // kept-star line is then matched to the outcome found.
        const bool won = run.transcript.find(battle + ": MENANG with 2 stars") != std::string::npos;
        const bool lost = run.transcript.find(battle + ": KALAH with 0 stars") != std::string::npos;
        EXPECT_TRUE(won || lost) << run.transcript;
        EXPECT_NE(run.transcript.find(won ? "the FINAL map's star kept at 2" : "the FINAL map's star kept at 0"),
                  std::string::npos)
            << "the win's stars are kept as the FINAL map's best\n" << run.transcript;
        EXPECT_EQ(run.finalStars, 0) << "the demo puts the map progress back afterwards";
        // The first and last mention differ only if the menu scene was entered at least twice; if
        // it never appears, both are npos and the check fails as well.
        EXPECT_NE(run.transcript.rfind("scene MainMenu_Scene"), run.transcript.find("scene MainMenu_Scene"))
            << "back in the main menu after the fight\n" << run.transcript;
    }
    std::filesystem::path folder_;
};

TEST_F(FinalJourneyTest, TheBotFightsTheBossThroughTheArenaControlsAndTheResultIsKept) {
    const Run run = PlayFromContent(VEXOR_CONTENT_DIR);
    ASSERT_EQ(run.failure, "") << run.transcript;
    EXPECT_THAT(run.errors, ::testing::IsEmpty());
    for (const char* step : {"prepares the save with three stars", "chooses the FINAL map",
                             "scene VexorCoreGame_FinalBattle", "fights the boss", "final battle: "})
        EXPECT_NE(run.transcript.find(step), std::string::npos) << step << "\n" << run.transcript;
    ExpectTheResultKept(run, "final battle");
}

TEST_F(FinalJourneyTest, TheBotFightsTheThreeCityEnemiesWhenTheArenaIsSetToThem) {
    // The game's content with the arena set to its three-enemy mode.
    const std::filesystem::path content = folder_ / "arena-content";
    // The copy lies inside folder_, so the source content stays unchanged and TearDown removes the
    // copy with the rest.
    std::filesystem::copy(VEXOR_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path data = content / "data" / "final_battle_data.json";
    nlohmann::json arena;
    {
        // The inner scope closes the file before it is written again below.
        std::ifstream in(data);
        arena = nlohmann::json::parse(in);
    }
    arena["settings"]["mode"] = "EnemyState";
    // The temporary stream is flushed and closed at the end of this statement, before the game
    // loads the file.
    std::ofstream(data) << arena.dump(2) << "\n";

    const Run run = PlayFromContent(content);
    ASSERT_EQ(run.failure, "") << run.transcript;
    EXPECT_THAT(run.errors, ::testing::IsEmpty());
    for (const char* step : {"scene VexorCoreGame_FinalBattle", "fights the three enemies",
                             "final battle against the three enemies: "})
        EXPECT_NE(run.transcript.find(step), std::string::npos) << step << "\n" << run.transcript;
    EXPECT_EQ(run.transcript.find("fights the boss"), std::string::npos) << run.transcript;
    ExpectTheResultKept(run, "final battle against the three enemies");
    // The leading space keeps counts such as 10 selections from matching.
    EXPECT_EQ(run.transcript.find(" 0 selections"), std::string::npos) << "the bot's taps select its targets\n"
                                                                         << run.transcript;
}

}  // namespace
}  // namespace vexor::app
