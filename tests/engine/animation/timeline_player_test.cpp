#include "engine/animation/timeline_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

/// Takes the operations of one receiver name, noting "<operation>" (and "=<n>" for an int argument).
class Operations : public Component, public INamedEventReceiver {
public:
    explicit Operations(std::vector<std::string>& journal) : journal_(journal) {}
    bool OnNamedEvent(const NamedEvent& event) override {
        std::string note(event.function);
        if (event.argument == EventArgument::Int) note += "=" + std::to_string(event.intParameter);
        journal_.push_back(note);
        return true;
    }

private:
    std::vector<std::string>& journal_;
};

/// A city intro: three marks for the level controller, one of them carrying an argument, and two at the same time.
constexpr const char* kIntro = R"({
  "duration": 4.0,
  "marks": [
    {"time": 4.0, "receiver": "Level", "operation": "OnIntroFinished"},
    {"time": 1.0, "receiver": "Level", "operation": "IntroMove"},
    {"time": 2.5, "receiver": "Level", "operation": "ShowCharacter"},
    {"time": 2.5, "receiver": "Level", "operation": "Fog", "int": 1}
  ]
})";

class TimelinePlayerTest : public ::testing::Test {
protected:
    TimelinePlayerTest() {
        std::string error;
        timeline = LoadTimeline(kIntro, &error);
        EXPECT_TRUE(timeline) << error;
        level = rt.CreateGameObject("Level");
        level->AddComponent<Operations>(journal);
        cutScene = rt.CreateGameObject("Intro");
        cutScene->SetActive(false);
        player = cutScene->AddComponent<TimelinePlayer>(timeline);
        player->SetBinding("Level", level);
        player->finished = [this](TimelinePlayer&) { ++finishedCount; };
    }

    Runtime rt;
    std::shared_ptr<const Timeline> timeline;
    GameObject* level = nullptr;
    GameObject* cutScene = nullptr;
    TimelinePlayer* player = nullptr;
    std::vector<std::string> journal;
    int finishedCount = 0;
};

TEST_F(TimelinePlayerTest, MarksAreCalledInOrderOnceEachWhateverTheStep) {
    const std::vector<std::string> all = {"IntroMove", "ShowCharacter", "Fog=1", "OnIntroFinished"};
    struct Case {
        const char* name;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {"frames of 1/8 s", std::vector<double>(40, 0.125)},
        {"uneven frames", {0.3, 0.7, 0.01, 1.49, 0.0, 2.5}},
        {"one step far past the end", {100.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        finishedCount = 0;
        player->Stop();
        player->Play();
        for (double step : c.steps)
            player->Advance(step);
        EXPECT_EQ(journal, all);
        EXPECT_EQ(finishedCount, 1);
        // Hold: stopped at the end.
        EXPECT_EQ(player->state(), TimelinePlayState::Stopped);
        EXPECT_EQ(player->time(), 4.0);
    }
}

TEST_F(TimelinePlayerTest, WrapModesDecideWhatTheEndDoes) {
    player->wrapMode = TimelineWrapMode::Loop;
    player->Play();
    player->Advance(9.0);  // Two loops and a quarter, which reaches the first mark of the third.
    EXPECT_EQ(journal.size(), 9u);
    EXPECT_EQ(journal[4], "IntroMove");
    EXPECT_EQ(finishedCount, 0);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 1.0);

    journal.clear();
    player->wrapMode = TimelineWrapMode::None;
    player->Advance(3.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"ShowCharacter", "Fog=1", "OnIntroFinished"}));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(TimelinePlayerTest, PauseKeepsTheTimeStopRewindsAndAMarkMayPauseThePlayer) {
    // The first of two marks at the same time pauses the cut-scene: the second still comes, once, on resuming.
    EventSubscription pauseOnShow =
        player->AddSignalHandler("ShowCharacter", [&](const NamedEvent&) { player->Pause(); });
    player->Play();
    player->Advance(3.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"IntroMove", "ShowCharacter"}));
    EXPECT_EQ(player->state(), TimelinePlayState::Paused);
    EXPECT_EQ(player->time(), 2.5);
    player->Advance(1.0);  // Paused: nothing moves.
    EXPECT_EQ(player->time(), 2.5);
    pauseOnShow.Reset();
    player->Play();
    player->Advance(0.25);
    EXPECT_EQ(journal, (std::vector<std::string>{"IntroMove", "ShowCharacter", "Fog=1"}));

    player->Stop();
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_EQ(finishedCount, 0);

    // A jump does not call the marks it passes; those at the new time are still due.
    journal.clear();
    player->Play();
    player->SetTime(2.5);
    player->Advance(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"ShowCharacter", "Fog=1"}));
}

TEST_F(TimelinePlayerTest, PlaysOnActivationOnGameOrRealTime) {
    cutScene->SetActive(true);  // Plays on awake.
    EXPECT_TRUE(player->IsPlaying());
    for (int i = 0; i < 8; ++i)
        rt.Step(0.125);
    EXPECT_EQ(journal, (std::vector<std::string>{"IntroMove"}));

    // Game time frozen: the cut-scene waits; on real time it goes on.
    rt.time().timeScale = 0;
    for (int i = 0; i < 8; ++i)
        rt.Step(0.125);
    EXPECT_EQ(player->time(), 1.0);
    player->timeUpdateMode = TimelineUpdateMode::UnscaledGameTime;
    for (int i = 0; i < 12; ++i)
        rt.Step(0.125);
    EXPECT_EQ(journal.size(), 3u);

    // Deactivating stops it; activating again starts it over.
    cutScene->SetActive(false);
    EXPECT_FALSE(player->IsPlaying());
    cutScene->SetActive(true);
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(TimelinePlayerTest, AnUnboundReceiverIsReportedAndItsMarksGoToThePlayersHandlers) {
    player->SetBinding("Level", nullptr);
    int moves = 0;
    EventSubscription onMove = player->AddSignalHandler("IntroMove", [&](const NamedEvent&) { ++moves; });
    cutScene->SetActive(true);
    player->Advance(1.5);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(rt.log().Contains("nothing is bound to the timeline receiver \"Level\"", LogLevel::Warning));

    // A bound object destroyed meanwhile counts as unbound.
    player->SetBinding("Level", level);
    rt.Destroy(level);
    rt.Step(0.125);
    player->Advance(5.0);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace engine
