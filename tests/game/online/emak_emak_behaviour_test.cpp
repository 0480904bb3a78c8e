/*
 * Checks the guard that limits evening and night play with timed warnings, hourly reminders and a
 * closing good night. The guard is created in the start-up scene and survives every load, while
 * each scene builds its own information window. Its messages travel through the notification
 * center both to that window and to the fixture, which records them in `events`; the answer to a
 * window's OK can then ask the device to quit. Calendar time and game time both advance with the
 * frames, but only game time stops in a pause, and many cases depend on that difference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/device.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/core/information_window_client.h"
#include "game/core/information_window_data.h"
#include "game/online/emak_emak_behaviour.h"

namespace vexor::testing {
namespace {

using engine::DateTime;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kGoodNight = "Selamat Tidur :)";

/// One of the texts an hourly reminder may show after `h` reminders.
::testing::Matcher<std::string> IsReminder(int h) {
    // The second text names no hours and therefore fits every `h`; the other four tie the match to
    // the count.
    const std::string played = "Udah " + std::to_string(h) + " jam nih mainnya! \n";
    return ::testing::AnyOfArray(std::vector<std::string>{
        played + "Stretching ringan dulu, yuk!", "Saatnya stretching dan minum Brivanta-mu dulu!",
        played + "Stretching dulu yuk!", played + "Minum Brivanta-mu dulu, dong!",
        played + "Jangan lupa gerakkan badanmu, ya!"});
}

/// The guard in a start-up scene that it outlives, an information window in every scene, and the game master's
/// part played by a scene-loaded callback: `SceneChanged` after every load but the loading scene's.
class PlayTimeGuard : public ::testing::Test {
protected:
    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        auto& center = DvNotificationCenter::instance();
        // The fixture listens next to the real window, so `events` keeps the order in which the
        // pause request and the text arrive.
        center.AddObserver(DvHandler::Of<&PlayTimeGuard::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
        center.AddObserver(DvHandler::Of<&PlayTimeGuard::OnContent>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);

        // Frames of many seconds advance game time by as much, so hours pass in a few thousand frames.
        rt.time().maximumDeltaTime = 1000;
        // The calendar runs on the runtime's clock, so stepping frames moves the date and time
        // even while `timeScale` is 0.
        calendar = &rt.AddService<engine::Calendar>(rt.clock());
        device = &rt.AddService<engine::Device>();
        // A fixed seed makes the choice of reminder text repeatable, though the matcher accepts
        // any of the five.
        rt.AddService<engine::Random>(7);

        // Used by every scene, because the window goes with its scene while the guard stays.
        const auto window = [](engine::Runtime& r) {
            InformationWindowBehaviour::Build(r, nullptr, {"GUIDE", "EMAK"});
        };
        rt.RegisterScene("StartUp_Scene", 0, [this, window](engine::Runtime& r) {
            window(r);
            engine::GameObject* object = r.CreateGameObject("Emak");
            guard = object->AddComponent<EmakEmakBehaviour>();
            // Runs directly after the guard is created and before its first frame, so changed
            // settings are in place for its first check.
            if (configure) configure(*guard);
            r.DontDestroyOnLoad(object);
        });
        rt.RegisterScene("Login_Scene", 1, window);
        rt.RegisterScene("Loading_Scene", 2, window);
        rt.RegisterScene("MainMenu_Scene", 3, window);
        rt.RegisterScene("VexorCoreGame_Level1", 4, window);
        rt.AddSceneLoadedCallback([this](const engine::SceneInfo& scene) {
            // Leaving out the loading scene is what makes a message that falls due there wait for
            // the scene after it.
            if (guard && scene.name != "Loading_Scene") guard->SceneChanged();
        });
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        // The center outlives this test's runtime, so it must not keep a pointer to the runtime's
        // log.
        DvNotificationCenter::instance().SetLog(nullptr);
    }

    void OnPause(DvSender sender, const DvPayload& e) {
        // The guard has to send its pause without a payload and in its own name. Anything else is
        // recorded under another text and fails the exact comparisons.
        events.push_back(e.IsEmpty() && sender == guard ? "pause" : "pause with a payload or another sender");
    }
    void OnContent(DvSender, const DvPayload& e) {
        const auto* request = e.GetRecord<InformationWindowData>();
        events.push_back(request ? request->informationText : "?");
    }

    /// Starts the app at `now`: the start-up scene and the frame of the first time check.
    void Launch(DateTime now) {
        // The time is set before the scene loads, because the guard compares later checks with the
        // day it started on.
        calendar->SetNow(now);
        rt.LoadScene("StartUp_Scene");
        rt.Step(0.02);
        rt.Step(0.02);
    }
    void Go(const char* scene) {
        rt.LoadScene(scene);
        rt.Step(0.02);
    }
    /// Runs frames of `step` real seconds until the calendar shows `until`.
    void RunUntil(DateTime until, double step = 5) {
        // Waits on the calendar and not on game time, so it also ends while the game is paused. It
        // can overshoot `until` by up to one step, which is why tests near a deadline choose a
        // smaller step.
        while (calendar->Now() < until)
            rt.Step(step);
    }
    void RunFor(double seconds, double step = 5) { RunUntil(calendar->Now().AddSeconds(seconds), step); }

    std::string Text() { return engine::UIQuery::Text(rt, "InformationWindow/Window/Text").value_or("?"); }
    bool Shown(const char* path) { return engine::UIQuery::IsShown(rt, std::string("InformationWindow/") + path); }
    bool PressOK() { return static_cast<bool>(engine::UIQuery::Press(rt, "InformationWindow/Window/Buttons/A")); }

    engine::Runtime rt;
    engine::Calendar* calendar = nullptr;
    engine::Device* device = nullptr;
    EmakEmakBehaviour* guard = nullptr;
    std::function<void(EmakEmakBehaviour&)> configure;
    std::vector<std::string> events;
};

// The check at 5:30 finds that it is too early to play, but its message waits: the login and
// loading scenes pass in silence and the main menu shows it.
TEST_F(PlayTimeGuard, BeforeOpeningSaysGoodNightInTheFirstGameSceneAndItsOKQuits) {
    Launch(DateTime(2026, 12, 22, 5, 30));
    EXPECT_TRUE(rt.log().Contains("Check time"));
    Go("Login_Scene");
    Go("Loading_Scene");
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(Shown("Window"));

    Go("MainMenu_Scene");
    EXPECT_THAT(events, ElementsAre("pause", kGoodNight));
    EXPECT_TRUE(Shown("Window"));
    EXPECT_EQ(Text(), kGoodNight);
    EXPECT_EQ(engine::UIQuery::Text(rt, "InformationWindow/Window/Buttons/A/Label").value_or(""), "OK");
    // With neither a second button nor a close cross, OK is the one way out of this window, and it
    // quits.
    EXPECT_FALSE(Shown("Window/Buttons/B"));
    EXPECT_FALSE(Shown("Window/Close"));
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, "InformationWindow/Window/Picture")->sprite(), "EMAK");

    EXPECT_FALSE(device->QuitRequested());
    EXPECT_TRUE(PressOK());
    EXPECT_TRUE(device->QuitRequested());
    EXPECT_FALSE(Shown("Window"));

    // Shown once: the next game scene has nothing waiting.
    Go("VexorCoreGame_Level1");
    // `events` was not cleared, so an unchanged list proves that nothing was added.
    EXPECT_THAT(events, ElementsAre("pause", kGoodNight));
}

// Play starts at 21:30, so the first hourly reminder would fall together with the 22:30 warning.
// Only the warning appears, and the exact match on each interval's events would catch the
// reminder.
TEST_F(PlayTimeGuard, TheNightRunsThroughEveryWarningAndEndsTheHourlyReminders) {
    Launch(DateTime(2026, 12, 22, 21, 30));
    Go("VexorCoreGame_Level1");
    RunUntil(DateTime(2026, 12, 22, 21, 59, 50));
    EXPECT_THAT(events, IsEmpty());

    // `until` lies a few seconds after the moment a message is due, and `window` is the question
    // id by which the guard recognises the answer.
    struct Step {
        DateTime until;
        std::string text;
        int window;
    };
    const Step night[] = {
        {DateTime(2026, 12, 22, 22, 0, 10),
         "Hai, lewat dari jam 10 malam score kamu tidak akan dihitung.\n\nSaatnya kamu istirahat,ya!", 0},
        {DateTime(2026, 12, 22, 22, 30, 5), "Sudah jam 10:30, siap-siap selesaikan game-mu ya!", 0},
        {DateTime(2026, 12, 22, 22, 40, 5), "10 menit lagi udahan mainnya, ya!", 0},
        {DateTime(2026, 12, 22, 22, 50, 5), "Belum istirahat? setelah jam 11 malam game otomatis berhenti ya.", 0},
        {DateTime(2026, 12, 22, 22, 55, 5), "dalam 5 menit game akan berhenti. Sampai jumpa besok!", 0},
        {DateTime(2026, 12, 22, 23, 0, 5), kGoodNight, 9999},
    };
    std::vector<DvIntPair> answers;
    for (const Step& step : night) {
        // Emptied before each stretch, so the match below proves that exactly one message came
        // since the previous row.
        events.clear();
        RunUntil(step.until);
        EXPECT_THAT(events, ElementsAre("pause", step.text)) << step.until.Format("HH:mm");
        EXPECT_TRUE(Shown("Window"));
        EXPECT_EQ(guard->infoWindow.infoWindowData.questionID, step.window);
        // The warning's OK hides the window; only the good night's quits.
        EXPECT_TRUE(PressOK());
        EXPECT_FALSE(Shown("Window"));
        // The rows run in order, so this also shows that none of the five earlier answers asked to
        // quit.
        EXPECT_EQ(device->QuitRequested(), step.window == 9999);
    }

    // Nothing more that night, and no hourly reminder at 22:30 or later.
    events.clear();
    RunFor(2 * 3600, 30);
    EXPECT_THAT(events, IsEmpty());
    // By now three and a half hours have been played, yet no reminder was counted.
    EXPECT_EQ(guard->hoursPass, 0);
}

// The warning of 22:40 is late by the time the game scene opens, so its text counts what is left
// until 22:50. From 22:43:20 that is 6 minutes 40 seconds, rounded up to 7.
TEST_F(PlayTimeGuard, StartedBetweenWarningsTwoAndThreeShowsTwoWithTheMinutesLeftThenThree) {
    Launch(DateTime(2026, 12, 22, 22, 43, 20));
    Go("Login_Scene");
    EXPECT_THAT(events, IsEmpty());
    Go("MainMenu_Scene");
    EXPECT_THAT(events, ElementsAre("pause", "7 menit lagi udahan mainnya, ya!"));

    events.clear();
    RunUntil(DateTime(2026, 12, 22, 22, 49, 55));
    EXPECT_THAT(events, IsEmpty());
    // Half-second frames keep the run from going far past 22:50.
    RunUntil(DateTime(2026, 12, 22, 22, 50, 5), 0.5);
    EXPECT_THAT(events, ElementsAre("pause", "Belum istirahat? setelah jam 11 malam game otomatis berhenti ya."));
}

TEST_F(PlayTimeGuard, GameTimeRunningAHairAheadOfTheCalendarNeverRepeatsAWarning) {
    Launch(DateTime(2026, 12, 22, 10, 0));
    Go("VexorCoreGame_Level1");
    // Moves the calendar without moving game time, so the check is called by hand and starts its
    // next wait from here: 400 s up to 22:50.
    calendar->SetNow(DateTime(2026, 12, 22, 22, 43, 20));
    guard->CheckTime();
    EXPECT_THAT(events, ElementsAre("pause", "7 menit lagi udahan mainnya, ya!"));

    // One frame ending a microsecond before 22:50 whose step, in single precision, rounds up to the full 400 s.
    events.clear();
    // Near 400 neighbouring single-precision numbers are about 0.00003 apart, so the missing
    // microsecond is lost. The wait is then over in game time while the calendar still reads
    // before 22:50, and a check at that moment must not show the 22:40 warning again.
    rt.Step(400 - 1e-6);
    EXPECT_THAT(events, IsEmpty());
    RunFor(5, 0.5);
    EXPECT_THAT(events, ElementsAre("pause", "Belum istirahat? setelah jam 11 malam game otomatis berhenti ya."));
}

TEST_F(PlayTimeGuard, AReminderDueDuringTheLoadingSceneIsShownWhenTheNextSceneOpens) {
    Launch(DateTime(2026, 12, 22, 10, 0));
    Go("MainMenu_Scene");
    // Stops half a minute before the reminder is due, so the minute in the loading scene carries
    // the game past it.
    RunFor(3600 - 30);
    Go("Loading_Scene");
    RunFor(60);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(Shown("Window"));

    Go("VexorCoreGame_Level1");
    // Stops the test before the indexing below if the pair of pause and text is not there.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "pause");
    EXPECT_THAT(events[1], IsReminder(1));
    // The window shows the very text that was recorded, so the random choice was made once for
    // both.
    EXPECT_EQ(Text(), events[1]);
    EXPECT_EQ(guard->infoWindow.infoWindowData.questionID, 0);

    // The next one comes on the hour of play, in the game scene itself.
    events.clear();
    RunFor(3600);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_THAT(events[1], IsReminder(2));
}

/// A wait in game time that a pause holds: the hourly reminder, or the check due 5 s after the first warning.
struct Held {
    const char* name;
    DateTime launch;
    double dueAfter;  ///< Seconds of play.
    bool reminder;    ///< A reminder comes; otherwise the good night (the check runs at midnight).
};

// GoogleTest finds this through the argument's namespace and prints the name in a failure instead
// of the raw bytes.
void PrintTo(const Held& h, std::ostream* os) {
    *os << h.name;
}

class PlayTimeGuardPaused : public PlayTimeGuard, public ::testing::WithParamInterface<Held> {};

TEST_P(PlayTimeGuardPaused, APausedGameHoldsItUntilPlayResumes) {
    const Held held = GetParam();
    Launch(held.launch);
    Go("VexorCoreGame_Level1");
    // From here the calendar goes on for two hours while game time stands still. The second case
    // thereby passes 23:00 without a message, since its check is still waiting.
    rt.time().timeScale = 0;
    RunFor(2 * 3600, 30);
    EXPECT_THAT(events, IsEmpty());

    rt.time().timeScale = 1;
    // Ends 15 s before the message is due, and the next run ends about 10 s after it, so both an
    // early and a late message fail.
    RunFor(held.dueAfter - 15);
    EXPECT_THAT(events, IsEmpty());
    RunFor(25);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "pause");
    if (held.reminder)
        EXPECT_THAT(events[1], IsReminder(1));
    else
        EXPECT_EQ(events[1], kGoodNight);
}

// The second wait is the 45 minutes from 21:15 to 22:00 plus the 5 s after the first warning, 2705
// s of play in all. The names also become part of the test names.
INSTANTIATE_TEST_SUITE_P(Waits, PlayTimeGuardPaused,
                         ::testing::Values(Held{"reminder", DateTime(2026, 12, 22, 10, 0), 3600, true},
                                           Held{"check", DateTime(2026, 12, 22, 21, 15), 45 * 60 + 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hour of play ends at about 8:30 the next morning, well within opening hours. That is still
// later than 23:00 on the day the guard started, so its check ends in the good night.
TEST_F(PlayTimeGuard, ARunPastMidnightKeepsTheDayItStartedOn) {
    Launch(DateTime(2026, 12, 22, 20, 30));
    Go("VexorCoreGame_Level1");
    rt.time().timeScale = 0;
    // Left paused overnight, past the next morning's opening time.
    RunUntil(DateTime(2026, 12, 23, 7, 30), 60);
    rt.time().timeScale = 1;
    RunFor(3600);

    // The reminder's check still compares with the first day's 22:00 to 23:00: the good night comes on top.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "pause");
    EXPECT_THAT(events[1], IsReminder(1));
    EXPECT_EQ(events[2], "pause");
    EXPECT_EQ(events[3], kGoodNight);
    // The good night came last and lies on top, so this OK answers it and not the reminder.
    EXPECT_TRUE(PressOK());
    EXPECT_TRUE(device->QuitRequested());
}

struct Switches {
    const char* name;
    bool bypass;
    bool debug;
};

void PrintTo(const Switches& s, std::ostream* os) {
    *os << s.name;
}

class PlayTimeGuardSwitches : public PlayTimeGuard, public ::testing::WithParamInterface<Switches> {};

TEST_P(PlayTimeGuardSwitches, BypassShowsNothingAndDebugSkipsOnlyTheFirstCheck) {
    const Switches c = GetParam();
    // Copies `c`, because the function is stored in the fixture and only called later, when the
    // start-up scene is built. It must be set before `Launch`.
    configure = [c](EmakEmakBehaviour& g) {
        g.bypass = c.bypass;
        g.debug = c.debug;
    };
    // Two hours before opening: the first reminder still falls in the night.
    Launch(DateTime(2026, 12, 22, 4, 0));
    Go("MainMenu_Scene");
    // At this hour the guard would normally greet the main menu with the good night, so silence
    // shows that the first check did not run under either setting.
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(rt.log().Contains("Check time"));

    RunFor(3600 + 10);
    if (c.bypass) {
        EXPECT_THAT(events, IsEmpty());
        EXPECT_FALSE(rt.log().Contains("Check time"));
    } else {
        // The first reminder checks the time: good night on top of it.
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[2], "pause");
        EXPECT_EQ(events[3], kGoodNight);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, PlayTimeGuardSwitches,
                         ::testing::Values(Switches{"bypass", true, false}, Switches{"debug", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bypass keeps the guard from asking anything itself, so each window here comes from another
// client. Its answers still hide the window, and quitting takes both the good night's id and
// button A.
TEST_F(PlayTimeGuard, EveryAnswerHidesTheWindowWhateverAskedIt) {
    configure = [](EmakEmakBehaviour& g) { g.bypass = true; };
    Launch(DateTime(2026, 12, 22, 10, 0));
    Go("MainMenu_Scene");
    InformationWindowClient other{this};
    other.ShowInfoWindow(50, 0, "Score berhasil terkirim", "OK", false);
    EXPECT_TRUE(Shown("Window"));
    EXPECT_TRUE(PressOK());
    EXPECT_FALSE(Shown("Window"));
    EXPECT_FALSE(device->QuitRequested());

    // Button B of the good night's window id does not quit.
    other.ShowInfoWindow(9999, 0, "?", "A", "B", false);
    EXPECT_TRUE(engine::UIQuery::Press(rt, "InformationWindow/Window/Buttons/B"));
    EXPECT_FALSE(Shown("Window"));
    EXPECT_FALSE(device->QuitRequested());
}

TEST_F(PlayTimeGuard, BadSettingsAreLogged) {
    configure = [](EmakEmakBehaviour& g) {
        // Warning times have to ascend. After the swap entry 3 is earlier than entry 2, which is
        // the pair the log names.
        std::swap(g.warningTimeList[2], g.warningTimeList[3]);
        g.openServerTime = engine::TimeSpan(-1, 0, 0);
        g.reminderTimer = 0;
    };
    Launch(DateTime(2026, 12, 22, 10, 0));
    EXPECT_TRUE(rt.log().Contains("warning time 3 comes before", engine::LogLevel::Error));
    EXPECT_TRUE(rt.log().Contains("openServerTime is not a time of day", engine::LogLevel::Error));
    EXPECT_TRUE(rt.log().Contains("no hourly reminders", engine::LogLevel::Warning));
    // No reminder every frame for a zero interval.
    Go("MainMenu_Scene");
    // Ten minutes in one-second frames: a zero interval must switch the reminders off, not make
    // one due in each frame. At ten in the morning no warning can interfere.
    RunFor(600, 1);
    EXPECT_THAT(events, IsEmpty());
}

// Does without the fixture, which would add a calendar. The guard must report the missing service
// once its frames run, and direct calls afterwards must neither check the time nor crash.
TEST(PlayTimeGuardWithoutCalendar, StaysOffAndSaysWhy) {
    DvNotificationCenter::instance().Reset();
    engine::Runtime rt;
    rt.AddService<engine::Device>();
    auto* guard = rt.CreateGameObject("Emak")->AddComponent<EmakEmakBehaviour>();
    rt.Step(0.02);
    rt.Step(0.02);
    guard->CheckTime();
    guard->SceneChanged();
    EXPECT_TRUE(rt.log().Contains("no calendar", engine::LogLevel::Error));
    EXPECT_FALSE(rt.log().Contains("Check time"));
    DvNotificationCenter::instance().Reset();
}

}  // namespace
}  // namespace vexor::testing
