#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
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
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

TEST_F(FinalJourneyTest, TheBotFightsTheBossThroughTheArenaControlsAndTheResultIsKept) {
    std::ostringstream log;
    DemoEnvironmentOptions options;
    options.dataFolder = folder_;
    options.contentSource = VEXOR_CONTENT_DIR;
    options.now = *engine::DateTime::Parse("2026-03-14 09:30:00");
    options.cameraCardId = kDemoCardId;
    DemoEnvironment environment(options, log);
    ASSERT_TRUE(environment.ok()) << environment.error();
    DemoJourneyOptions journey;
    journey.scanCardId = kDemoCardId;
    journey.finalBattle = true;
    journey.laterGyms = false;
    journey.playArcade = false;
    journey.kartRace = false;
    journey.bossBattle = false;
    journey.cityGym = false;
    journey.funZoneAndPoster = false;

    engine::Runtime runtime;
    InstallGameRuntime(runtime, environment.GameOptions());
    std::string transcript, failure;
    std::vector<std::string> errors;
    int finalStars = -1;
    {
        std::ostringstream out;
        JourneyRunner runner(runtime, out);
        PlayDemoJourney(runtime, runner, journey);
        transcript = out.str();
        failure = runner.failure();
        for (const engine::LogLine& line : runtime.log().Lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        if (GameMaster* master = GameMaster::instance; master && master->saveManager)
            if (auto record = master->saveManager->LoadOrCreateData())
                finalStars = PlayerDataFromSave(*record, nullptr).MapGetBossStar(3, 0);
    }
    UninstallGameRuntime(runtime);

    ASSERT_EQ(failure, "") << transcript;
    EXPECT_THAT(errors, ::testing::IsEmpty());
    for (const char* step : {"prepares the save with three stars", "chooses the FINAL map",
                             "scene VexorCoreGame_FinalBattle", "fights the boss", "final battle: "})
        EXPECT_NE(transcript.find(step), std::string::npos) << step << "\n" << transcript;
    const bool won = transcript.find("final battle: MENANG with 2 stars") != std::string::npos;
    const bool lost = transcript.find("final battle: KALAH with 0 stars") != std::string::npos;
    EXPECT_TRUE(won || lost) << transcript;
    EXPECT_NE(transcript.find(won ? "the FINAL map's star kept at 2" : "the FINAL map's star kept at 0"),
              std::string::npos)
        << "the win's stars are kept as the FINAL map's best\n" << transcript;
    EXPECT_EQ(finalStars, 0) << "the demo puts the map progress back afterwards";
    EXPECT_NE(transcript.rfind("scene MainMenu_Scene"), transcript.find("scene MainMenu_Scene"))
        << "back in the main menu after the fight\n" << transcript;
}

}  // namespace
}  // namespace vexor::app
