/*
 * Drives MasterVolumeController frame by frame on a null audio back end and checks how music
 * follows the scene and the settings. A scene change runs the "ChangeMusic" routine: fade out,
 * stop, swap the clip, play and fade in. A volume notification runs "FadeMusicTo", which moves in
 * coarser, timed steps. Notifications reach the controller through the shared center that
 * AudioFixture resets, and mixer levels and button clicks are checked along the same path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/master_volume_controller.h"
#include "tests/game/core/audio_test_support.h"

namespace vexor::testing {
namespace {

constexpr double kFrame = 1.0 / 60;
// The level a fade-in rises to, given to the controller in SetUp.
constexpr float kDefault = 0.7f;

/// Frames a per-frame fade of 0.01 needs from `from` down to silence, counted with the source's own arithmetic.
int FadeOutFrames(float from) {
    // The loop repeats the subtraction instead of dividing, because float rounding can cost a
    // frame: 0.7 / 0.01 is 70 on paper, but a tiny remainder after 70 steps would need one more.
    int n = 0;
    for (float v = from; v > 0; v = std::max(0.0f, v - 0.01f))
        ++n;
    return n;
}
// The rising counterpart: the last step is cut off at the target, so the fade ends exactly on
// `to`.
int FadeInFrames(float to) {
    int n = 0;
    for (float v = 0; v < to; v = std::min(v + 0.01f, to))
        ++n;
    return n;
}

// Builds a persistent master object with the controller on it and the music and click sources
// below it. The index into the controller's BGM list is the scene number.
class MusicController : public AudioFixture {
protected:
    void SetUp() override {
        // This has to come first: it empties the notification center, and observers registered
        // before it would be lost.
        AudioFixture::SetUp();
        engine::GameObject* master = rt.CreateGameObject("GameMaster");
        rt.DontDestroyOnLoad(master);
        music = rt.CreateGameObject("Music", master)->AddComponent<engine::AudioSource>();
        music->SetLoop(true);
        music->SetVolume(0);
        music->SetOutputAudioMixerGroup(mixer.FindGroup("Master/BGM"));
        click = rt.CreateGameObject("Click", master)->AddComponent<engine::AudioSource>();
        click->SetClip(engine::AudioClip::Silent("click", 0.05));
        controller = master->AddComponent<MasterVolumeController>();
        controller->musicPlayer = music;
        controller->buttonFXPlayer = click;
        controller->masterAudioMixer = &mixer;
        controller->defaultVolume = kDefault;
        // 0 and 1 share a clip, 2 has none, 3 and 4 have their own.
        controller->BGM = {title, title, nullptr, menu, city};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(kFrame);
    }
    /// Enters the scene and lets its music come fully in.
    void SettleIn(int scene) {
        controller->SceenChangedTo(scene);
        // An upper bound for any starting volume: a full fade from 1 to silence, the fade-in, and
        // 5 spare frames that cover the stop, the clip swap and the restart between them.
        Frames(FadeOutFrames(1) + FadeInFrames(kDefault) + 5);
        ASSERT_TRUE(music->isPlaying());
        ASSERT_FLOAT_EQ(music->volume(), kDefault);
    }
    // The names must match those the controller gives its routines: "ChangeMusic" or
    // "FadeMusicTo".
    bool Fading(const char* name) { return rt.routines().IsRunningNamed(controller, name); }

    // At 100 seconds the clips outlast every test here, so the playing time does not wrap round
    // and can be compared.
    std::shared_ptr<const engine::AudioClip> title = engine::AudioClip::Silent("title", 100);
    std::shared_ptr<const engine::AudioClip> menu = engine::AudioClip::Silent("menu", 100);
    std::shared_ptr<const engine::AudioClip> city = engine::AudioClip::Silent("city", 100);
    engine::AudioSource* music = nullptr;
    engine::AudioSource* click = nullptr;
    MasterVolumeController* controller = nullptr;
};

TEST_F(MusicController, TwoScenesWithTheSameClipKeepTheMusicGoingWithoutAFade) {
    SettleIn(0);
    const auto voice = audio.lastMix().at(0).id;
    const double before = music->time();
    controller->SceenChangedTo(1);
    // The volume is checked in each frame, since a short dip that recovers would not show at the
    // end. 30 frames are 0.5 s, which leaves a margin over the 0.4 s of progress expected below.
    for (int i = 0; i < 30; ++i) {
        rt.Step(kFrame);
        ASSERT_FLOAT_EQ(music->volume(), kDefault) << "frame " << i;
        ASSERT_TRUE(music->isPlaying());
    }
    EXPECT_EQ(music->clip(), title);
    EXPECT_GT(music->time(), before + 0.4);
    EXPECT_EQ(audio.lastMix().at(0).id, voice) << "the same voice: never restarted";
}

TEST_F(MusicController, ASceneWithoutMusicStopsItAtOnce) {
    SettleIn(3);
    // No frame is stepped between this call and the check, so the stop has to happen inside the
    // call, without a fade.
    controller->SceenChangedTo(2);
    EXPECT_FALSE(music->isPlaying());
    // Scene 40 lies beyond the five entries: it is reported with a warning, not read out of
    // bounds.
    controller->SceenChangedTo(40);
    EXPECT_TRUE(rt.log().Contains("no music entry for scene 40", engine::LogLevel::Warning));
}

TEST_F(MusicController, AChangeFadesOutFrameByFrameSwapsTheClipAndFadesIn) {
    SettleIn(0);
    const int out = FadeOutFrames(kDefault);
    const int in = FadeInFrames(kDefault);
    controller->SceenChangedTo(3);
    float last = music->volume();
    // The first step is taken inside the call itself, before a frame has passed: 0.7 is already
    // 0.69.
    EXPECT_NEAR(last, kDefault - 0.01f, 1e-5);
    // Starts at 1 because the call above used up one of the `out` steps. The last step may be
    // smaller than 0.01, hence the min with what was left.
    for (int frame = 1; frame < out; ++frame) {
        rt.Step(kFrame);
        ASSERT_NEAR(last - music->volume(), std::min(0.01f, last), 1e-4) << "frame " << frame;
        ASSERT_TRUE(music->isPlaying()) << "frame " << frame;
        last = music->volume();
    }
    EXPECT_EQ(music->volume(), 0.0f);
    rt.Step(kFrame);  // silent: stopped
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->clip(), title);
    rt.Step(kFrame);  // the new clip goes in
    EXPECT_EQ(music->clip(), menu);
    EXPECT_FALSE(music->isPlaying());
    rt.Step(kFrame);  // and plays, rising
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.01f);
    // One step less than the whole fade-in, as the frame that started the clip already raised it
    // to 0.01.
    Frames(in - 1);
    EXPECT_FLOAT_EQ(music->volume(), kDefault);
    // The routine is still alive in the frame that reaches the target and ends in the next one.
    EXPECT_TRUE(Fading("ChangeMusic"));
    rt.Step(kFrame);
    EXPECT_FALSE(Fading("ChangeMusic"));
}

TEST_F(MusicController, MusicStoppedByASilentSceneComesBackWithItsScene) {
    SettleIn(4);
    controller->SceenChangedTo(2);
    // Scene 4 wants the clip that was playing before the silence, so comparing clips is not enough
    // to decide that nothing needs doing. SettleIn asserts that the source really plays again.
    SettleIn(4);
    EXPECT_EQ(music->clip(), city);
}

TEST_F(MusicController, ASceneChangeCutsShortTheOneInProgress) {
    SettleIn(0);
    controller->SceenChangedTo(3);
    // One step in the call and 20 in the frames make 0.7 - 21 * 0.01 = 0.49, so the swap to the
    // menu clip is still ahead.
    Frames(20);  // half faded, still the title clip
    controller->SceenChangedTo(0);
    // Long enough even from silence. If the first change were still running, it would go on to put
    // in the menu clip.
    Frames(FadeInFrames(kDefault) + 5);
    EXPECT_EQ(music->clip(), title);
    EXPECT_FLOAT_EQ(music->volume(), kDefault);
    EXPECT_FALSE(Fading("ChangeMusic"));
}

TEST_F(MusicController, FadingToAVolumeStepsByThreeHundredthsEveryTenthOfASecondAndMayOvershoot) {
    SettleIn(0);
    struct Case {
        float target, end;
    };
    // 0.7 -> 0.49 (seven steps down), then 0.49 -> 0.61 (four up): each ends up past its target.
    for (const Case c : {Case{0.5f, 0.49f}, Case{0.6f, 0.61f}}) {
        const float start = music->volume();
        PostNotification(this, DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, c.target);
        EXPECT_FLOAT_EQ(music->volume(), start) << "one frame later";
        std::vector<float> changes;
        float last = start;
        // The limit of 200 steps, 10 s of game time, turns a fade that does not end into a failure
        // instead of a hang.
        for (int i = 0; i < 200 && Fading("FadeMusicTo"); ++i) {
            rt.Step(0.05);
            // A step of 0.05 s is half the fade's interval, so some steps change nothing; only
            // real changes are collected.
            if (music->volume() != last) changes.push_back(music->volume());
            last = music->volume();
        }
        EXPECT_NEAR(music->volume(), c.end, 1e-5) << c.target;
        // Rounding absorbs the float error: 0.21 / 0.03 gives 7 changes on the way down and 0.12 /
        // 0.03 gives 4 on the way up.
        EXPECT_EQ(changes.size(), static_cast<std::size_t>(std::lround(std::fabs(c.end - start) / 0.03f)));
    }
}

TEST_F(MusicController, FadeToTimingAndTargetsOutsideTheSourceRange) {
    SettleIn(0);
    PostNotification(this, DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, 0.0f);
    rt.Step(0.05);  // the frame after: first step
    EXPECT_NEAR(music->volume(), 0.67f, 1e-5);
    rt.Step(0.05);
    EXPECT_NEAR(music->volume(), 0.67f, 1e-5);
    rt.Step(0.05);  // 0.1 s later
    EXPECT_NEAR(music->volume(), 0.64f, 1e-5);
    PostNotification(this, DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, 1.5f);  // replaces the fade down
    // From 0.64 it takes 12 steps of 0.03 to reach 1.0, where the source's volume stops. A fade
    // that waited for 1.5 would run on for good.
    for (int i = 0; i < 400 && Fading("FadeMusicTo"); ++i)
        rt.Step(0.05);
    EXPECT_FALSE(Fading("FadeMusicTo")) << "a target above the source's range still ends";
    EXPECT_EQ(music->volume(), 1.0f);
    // An int, not a float: the payload's type has to match, and a mismatch is warned about instead
    // of converted.
    PostNotification(this, DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, 1);
    EXPECT_TRUE(rt.log().Contains("SETTING_BGM_VALUECHANGE_TO needs a float", engine::LogLevel::Warning));
}

TEST_F(MusicController, SettingsGoToTheMixerAndTheButtonsClick) {
    PostNotification(this, DvMessageCenter::UIBUTTON_SETTING_BGM_VALUE, -20.0f);
    PostNotification(this, DvMessageCenter::UIBUTTON_SETTING_SFX_VALUE, -35.5f);
    EXPECT_EQ(controller->GetBGMVolumeSetting(), -20.0f);
    EXPECT_EQ(controller->GetSFXVolumeSetting(), -35.5f);

    for (const DvName* name :
         {&DvMessageCenter::UIBUTTON_BACK_BUTTON, &DvMessageCenter::UIBUTTON_MAINMENU_CHPANEL,
          &DvMessageCenter::UIBUTTON_CHANGE_SCENE, &DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT,
          &DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE, &DvMessageCenter::UIBUTTON_DECKITEM_SELECTED,
          &DvMessageCenter::UIBUTTON_SELECTION_CHANGED}) {
        // Stopped before each post, so a playing source proves that this very notification made it
        // click.
        click->Stop();
        PostNotification(this, *name, 3);
        EXPECT_TRUE(click->isPlaying()) << *name;
    }
    click->Stop();
    // The pause button is the counterexample: its notification makes no click.
    PostNotification(this, DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    EXPECT_FALSE(click->isPlaying());

    // A disabled controller ignores the bus: the level stays at the -20 set above instead of going
    // to -5.
    controller->SetEnabled(false);
    PostNotification(this, DvMessageCenter::UIBUTTON_SETTING_BGM_VALUE, -5.0f);
    PostNotification(this, DvMessageCenter::UIBUTTON_BACK_BUTTON);
    EXPECT_EQ(Level("BGMVolume"), -20.0f);
    EXPECT_FALSE(click->isPlaying());
}

TEST_F(MusicController, AMixerWithoutTheLevelsIsReportedNotFatal) {
    // No parameter is exposed on this mixer, so reading a level falls back to 0 with a warning,
    // and setting one only warns.
    engine::AudioMixer bare("Bare");
    controller->masterAudioMixer = &bare;
    EXPECT_EQ(controller->GetBGMVolumeSetting(), 0.0f);
    PostNotification(this, DvMessageCenter::UIBUTTON_SETTING_SFX_VALUE, -10.0f);
    EXPECT_TRUE(rt.log().Contains("the mixer has no \"BGMVolume\"", engine::LogLevel::Warning));
    EXPECT_TRUE(rt.log().Contains("cannot set \"SFXVolume\"", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace vexor::testing
