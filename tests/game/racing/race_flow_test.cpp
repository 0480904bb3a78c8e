/*
 * Plays the race rules without karts or physics: tests post notifications or raise events by hand,
 * step the runtime, and read the resulting state. They cover laps and milk objectives, the race
 * clock, the win or loss decision, pausing and the result screen. The fixture owns one runtime
 * with a listener, an objective manager and a clock, while the notification center is a global
 * instance reached from every side. Simulated time comes only from stepped frames, so each
 * duration below is a frame count times its step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/game_recorder_racing.h"
#include "game/racing/objective.h"
#include "game/racing/time_display.h"
#include "game/racing/time_manager.h"

namespace vexor::testing {
namespace {

/// Counts RACING_END and keeps RACING_UPDATE_TIME's last value.
struct RaceListener : engine::Component {
    // Counted rather than flagged, so a race that ends twice is noticed.
    int ends = 0;
    // Stays at -1 until a race time arrives; a payload that holds no float also gives -1.
    float time = -1;
    void OnEnable() override {
        auto& bus = DvNotificationCenter::instance();
        bus.AddObserver(DvHandler::Of<&RaceListener::OnEnd>(this), DvMessageCenter::RACING_END);
        bus.AddObserver(DvHandler::Of<&RaceListener::OnTime>(this), DvMessageCenter::RACING_UPDATE_TIME);
    }
    // Removes the same handlers that OnEnable added. The notification center is not owned by the
    // runtime, so a handler left behind would point at a destroyed listener in later tests.
    void OnDisable() override {
        auto& bus = DvNotificationCenter::instance();
        bus.RemoveObserver(DvHandler::Of<&RaceListener::OnEnd>(this), DvMessageCenter::RACING_END);
        bus.RemoveObserver(DvHandler::Of<&RaceListener::OnTime>(this), DvMessageCenter::RACING_UPDATE_TIME);
    }
    void OnEnd(DvSender, const DvPayload&) { ++ends; }
    void OnTime(DvSender, const DvPayload& e) { time = e.ValueOr(-1.0f); }
};

class RaceFlowTest : public ::testing::Test {
protected:
    engine::Runtime rt;
    RaceListener* listener = rt.CreateGameObject("Listener")->AddComponent<RaceListener>();
    ObjectiveManager* manager = rt.CreateGameObject("Objectives")->AddComponent<ObjectiveManager>();
    TimeManager* clock = rt.CreateGameObject("Clock")->AddComponent<TimeManager>();
    std::vector<std::string> notes;

    void SetUp() override {
        // Builds one lap line with just the two texts it links to, so TimeDisplay can be tested
        // without the real layout.
        rt.RegisterTemplate("TimeDisplayItem", [](engine::Runtime& r) {
            engine::GameObject* item = r.CreateGameObject("Lap");
            auto* line = item->AddComponent<TimeDisplayItem>();
            line->title = r.CreateGameObject("Title", item)->AddComponent<engine::UIText>();
            line->display = r.CreateGameObject("Time", item)->AddComponent<engine::UIText>();
            return item;
        });
    }
    // With the default step 60 frames make one second; tests that need a finer or coarser step
    // pass their own.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            rt.Step(dt);
    }
    // Collects the objective's notification texts in the order they are raised. The subscription
    // is keyed by the fixture and captures it, so tests remove it with the same key before they
    // finish.
    void Listen(Objective& objective) {
        objective.onUpdateObjective.Add(
            this, [this](const ObjectiveUpdateRecord& r) { notes.push_back(r.notificationText); });
    }
    LapObject* Checkpoint(const std::string& name, bool finish) {
        auto* lap = rt.CreateGameObject(name)->AddComponent<LapObject>();
        lap->finishLap = finish;
        return lap;
    }
    // Raises the event directly with the lap object, so no collider or kart is needed to cross a
    // checkpoint.
    void Pass(LapObject* lap) { Objective::OnUnregisterPickup.Raise(lap); }
};

TEST_F(RaceFlowTest, LapsCountOnlyWhenEveryCheckpointWasPassed) {
    auto* display = rt.CreateGameObject("LapTimes")->AddComponent<TimeDisplay>();
    ObjectiveCompleteLaps* laps = nullptr;
    rt.Build([&] {
        engine::GameObject* object = rt.CreateGameObject("Laps");
        laps = object->AddComponent<ObjectiveCompleteLaps>();
        // The count set here has to reach two places checked below: the title, "Complete 3 Laps",
        // and the display, which gets three lines.
        laps->lapsToComplete = 3;
        laps->notificationLapsRemainingThreshold = 2;
        laps->targetName = "Lap";
        return object;
    });
    LapObject* line = Checkpoint("Finish", true);
    LapObject* a = Checkpoint("A", false);
    LapObject* b = Checkpoint("B", false);
    Frames(2);
    ASSERT_EQ(manager->m_Objectives.size(), 1u);
    EXPECT_EQ(laps->title, "Complete 3 Laps");
    ASSERT_EQ(display->lapTimesText.size(), 3u);
    Listen(*laps);

    Pass(line);  // the start: the lap clock runs
    Frames(60);
    Pass(a);
    // The early crossing neither counts a lap nor restarts the lap clock, and A stays passed: B
    // and the line are enough afterwards. Lap one therefore spans both 60-frame runs, 2 s in all.
    Pass(line);  // B was skipped: no lap
    EXPECT_EQ(laps->currentLap, 0);
    Pass(b);
    Frames(60);
    Pass(line);
    EXPECT_EQ(laps->currentLap, 1);
    for (int lap = 2; lap <= 3; ++lap) {
        Pass(a);
        Pass(b);
        // Laps two and three take 30 frames each, 0.5 s.
        Frames(30);
        Pass(line);
    }
    EXPECT_TRUE(laps->isCompleted);
    EXPECT_TRUE(manager->AreAllObjectivesCompleted());
    // With a threshold of 2, lap one already notifies since two laps remain, lap two leaves one
    // and switches to the singular text, and lap three reports completion.
    EXPECT_EQ(notes, (std::vector<std::string>{"2 Laps to collect left", "One Lap left",
                                               "Objective complete: Complete 3 Laps"}));
    ASSERT_EQ(display->finishedLapTimes.size(), 3u);
    EXPECT_NEAR(display->finishedLapTimes[0], 2.0f, 1e-3);
    EXPECT_TRUE(display->lapsOver);
    // Without a start signal the race time is the laps' sum.
    EXPECT_NEAR(listener->time, 2.0f + 0.5f + 0.5f, 1e-3);
    laps->onUpdateObjective.Remove(this);
}

TEST_F(RaceFlowTest, OptionalObjectivesDoNotHoldBackTheWinAndNoObjectiveNeverWins) {
    // With nothing registered the answer is false, so an empty race cannot count as won.
    EXPECT_FALSE(manager->AreAllObjectivesCompleted());
    auto* laps = rt.CreateGameObject("Laps")->AddComponent<ObjectiveCompleteLaps>();
    auto* milk = rt.CreateGameObject("Milk")->AddComponent<ObjectiveReachTargets>();
    milk->isOptional = true;
    Frames(2);
    ASSERT_EQ(manager->m_Objectives.size(), 2u);
    EXPECT_FALSE(manager->AreAllObjectivesCompleted());
    // Sets the flag directly, since only the manager's decision is under test. The milk objective
    // is still incomplete, yet the win now holds.
    laps->isCompleted = true;
    EXPECT_TRUE(manager->AreAllObjectivesCompleted());
}

TEST_F(RaceFlowTest, MilkAfterTheObjectiveStillCountsCaloriesAndARespawnedPackIsSafe) {
    auto* milk = rt.CreateGameObject("Milk")->AddComponent<ObjectiveReachTargets>();
    milk->targetName = "Milk";
    auto& bus = DvNotificationCenter::instance();
    // Two registrations set the target to 2. The pickups below use other item types, so the target
    // counts items and does not match them by type.
    for (int i = 0; i < 2; ++i)
        bus.PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER, nullptr,
                             DvPayload(PickupItemType::SUSU_BOTOL));
    Frames(2);
    EXPECT_EQ(milk->title, "Collect all theML Vexor Force ");
    EXPECT_EQ(milk->pickupsToCompleteObjective, 2);
    Listen(*milk);
    bus.PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, nullptr, DvPayload(PickupItemType::SUSU_UHT_115));
    EXPECT_FALSE(milk->isCompleted);
    bus.PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, nullptr, DvPayload(PickupItemType::SUSU_UHT_190));
    EXPECT_TRUE(milk->isCompleted);
    EXPECT_EQ(milk->_calorie, 220);
    // These two come after completion and still count: calories rise from 220 to 340, and the
    // total reaches 4 against a target of 2.
    bus.PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, nullptr, DvPayload(PickupItemType::SUSU_BOTOL));
    bus.PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, nullptr, DvPayload(PickupItemType::REPAIR_KIT));
    EXPECT_EQ(milk->_calorie, 340);
    EXPECT_EQ(milk->m_PickupTotal, 4);
    EXPECT_EQ(milk->GetUpdatedCounterAmount(), "340<size=43>CAL</size>");
    // The first pickup leaves one of two, which gives the singular text.
    EXPECT_EQ(notes.front(), "One Milk left");
    milk->onUpdateObjective.Remove(this);
}

TEST_F(RaceFlowTest, TheRaceEndsOnceAsAWinWhenObjectivesAndTheLimitEndTogether) {
    auto* flow = rt.CreateGameObject("Flow")->AddComponent<GameFlowManager>();
    auto* laps = rt.CreateGameObject("Laps")->AddComponent<ObjectiveCompleteLaps>();
    // A timed objective is what makes the clock finite: after two frames the clock has taken over
    // its one-second limit.
    laps->isTimed = true;
    laps->totalTimeInSecs = 1;
    Frames(2);
    EXPECT_TRUE(clock->IsFinite);
    flow->m_ObjectiveManager = manager;
    flow->m_TimeManager = clock;
    flow->initReady = true;
    clock->StartRace();
    // 50 frames of 0.019 s give 0.95 s, just short of the limit. The 0.1 s frame below passes it,
    // so the completed objective and the expired clock are both seen in that one frame, and the
    // win must take precedence.
    Frames(50, 0.019);
    ASSERT_FALSE(clock->IsOver);
    laps->isCompleted = true;
    Frames(1, 0.1);
    EXPECT_TRUE(clock->IsOver);
    EXPECT_EQ(flow->gameState, RacingGameState::Won);
    // Further frames after the end must not post RACING_END again.
    Frames(30);
    EXPECT_EQ(listener->ends, 1);
    // The music fades back up and then out: 2/3 at 3 s after the end, full at 4 s, silent at 7 s.
    const float end = flow->m_TimeLoadEndGameScene - 7;
    // The end scene is due 7 s after the race ends, which is why the end time above is found by
    // subtracting 7 from it.
    flow->elapsedTimeBeforeEndScene = 3;
    EXPECT_NEAR(flow->EndFadeVolume(end + 3), 2.0f / 3.0f, 1e-4);
    EXPECT_NEAR(flow->EndFadeVolume(end + 4), 1.0f, 1e-4);
    EXPECT_NEAR(flow->EndFadeVolume(end + 7), 0.0f, 1e-4);
}

TEST_F(RaceFlowTest, TheLimitEndsTheRaceAsALossAndNoLimitNeverEndsIt) {
    auto* flow = rt.CreateGameObject("Flow")->AddComponent<GameFlowManager>();
    flow->m_ObjectiveManager = manager;
    flow->m_TimeManager = clock;
    flow->initReady = true;
    clock->StartRace();
    // Ten seconds without a limit, with no objectives registered, must neither win nor end the
    // race.
    Frames(600);
    EXPECT_FALSE(clock->IsOver);
    EXPECT_EQ(listener->ends, 0);
    // Gives the running clock a 2 s limit. 125 frames are about 2.08 s, enough to pass it, and as
    // no objective was completed the result is a loss.
    clock->SetTime(2, true, GameMode::Laps);
    Frames(125);
    EXPECT_EQ(flow->gameState, RacingGameState::Lost);
    EXPECT_EQ(listener->ends, 1);
}

TEST_F(RaceFlowTest, PauseStopsTimeAndResumeLeavesTheEndButtonWorking) {
    auto* flow = rt.CreateGameObject("Flow")->AddComponent<GameFlowManager>();
    Frames(1);
    auto& bus = DvNotificationCenter::instance();
    bus.PostNotification(DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    EXPECT_TRUE(flow->isPaused);
    EXPECT_EQ(rt.time().timeScale, 0);
    // Value 5 is the end button and 0 resumes.
    bus.PostNotification(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, nullptr, DvPayload(std::int32_t{5}));
    EXPECT_TRUE(flow->isPaused);  // the end button does nothing while paused
    bus.PostNotification(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, nullptr, DvPayload(std::int32_t{0}));
    EXPECT_FALSE(flow->isPaused);
    EXPECT_EQ(rt.time().timeScale, 1);
    bool loaded = false;
    // Registered only now, after the press made during the pause, so the flag reflects the loading
    // that follows the second press.
    rt.RegisterScene("Loading_Scene", 2, [&](engine::Runtime&) { loaded = true; });
    bus.PostNotification(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, nullptr, DvPayload(std::int32_t{5}));
    // The scene gets one second of frames to load, which also relies on the time scale being back
    // at 1.
    Frames(60);
    EXPECT_TRUE(loaded);
}

TEST_F(RaceFlowTest, APlayerWhoDidNotFinishRanksZeroWithAtMostTheCalorieStar) {
    auto* recorder = rt.CreateGameObject("Recorder")->AddComponent<GameRecorderRacing>();
    auto label = [&](const char* name) { return rt.CreateGameObject(name)->AddComponent<engine::UIText>(); };
    recorder->rank_ui = label("Rank");
    recorder->rank_uiST = label("Suffix");
    recorder->score_ui = label("Score");
    recorder->endButton = rt.CreateGameObject("End");
    // Starts hidden so that its later appearance can only come from the recorder.
    recorder->endButton->SetActive(false);
    Frames(1);
    // Only racers 1 and 2 have finished; the player is absent from the list, which gives the rank
    // text "0".
    recorder->rankPos = {1, 2};
    auto& bus = DvNotificationCenter::instance();
    // Calories go out before the end because the stars, rank and score are read right after
    // RACING_END, with no frame in between.
    bus.PostNotification(DvMessageCenter::RACING_UPDATE_CALORIE, nullptr, DvPayload(std::int32_t{2400}));
    bus.PostNotification(DvMessageCenter::RACING_END);
    EXPECT_EQ(recorder->starCount, 1);
    EXPECT_EQ(recorder->rank_ui->text(), "0");
    EXPECT_EQ(recorder->rank_uiST->text(), "st");
    EXPECT_EQ(recorder->score_ui->text(), "1780");
    // The button appears about 4 s after the end: 230 frames are 3.83 s, still hidden, and 250 are
    // 4.17 s, shown.
    Frames(230);
    EXPECT_FALSE(recorder->endButton->activeSelf());
    Frames(20);
    EXPECT_TRUE(recorder->endButton->activeSelf());
}

}  // namespace
}  // namespace vexor::testing
