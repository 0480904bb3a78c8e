/*
 * Drives audio sources frame by frame and checks their play state, their time and the mix the
 * audio service hands to its backend. Sources are components of a runtime and the service advances
 * them with game time, so nothing here depends on a real device or clock. The frame in which a
 * sound starts does not move its time, which is why the frame counts are one higher than length
 * divided by step. Without the service a source keeps its state but its time stands still.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine::testing {
namespace {

std::shared_ptr<const AudioClip> Clip(const char* name, double seconds) {
    return AudioClip::Silent(name, seconds);
}

class Sources : public ::testing::Test {
protected:
    // Gives null when the service runs on another backend; these tests count on the null backend.
    NullAudioBackend* Backend() { return dynamic_cast<NullAudioBackend*>(&audio.backend()); }
    AudioSource* NewSource(const char* name = "Speaker") {
        return rt.CreateGameObject(name)->AddComponent<AudioSource>();
    }
    /// Steps until the source stops (at most `limit` frames); answers the frames stepped.
    int FramesUntilStopped(AudioSource& s, double dt, int limit = 1000) {
        int frames = 0;
        // The limit keeps a source that never stops, such as a looping one, from hanging the test.
        while (s.isPlaying() && frames < limit) {
            rt.Step(dt);
            ++frames;
        }
        return frames;
    }
    // Must stay above audio: members are initialised in this order, and the service is created in
    // this runtime.
    Runtime rt;
    Audio& audio = rt.AddService<Audio>(rt);
};

TEST_F(Sources, AClipEndsWhenItsLengthHasPassedAtItsPitch) {
    struct Case {
        double length;
        float pitch;
        int frames;  // at 0.25 s per frame, counting the frame it started in
    };
    // Frames are 1 + length / (0.25 * pitch), rounded up: 1 s at pitch 2 takes 1 + 2 = 3, at pitch
    // 0.5 it takes 1 + 8 = 9, and 0.1 s takes 1 + 1 = 2.
    for (const Case c : {Case{1.0, 1.0f, 5}, Case{1.0, 2.0f, 3}, Case{1.0, 0.5f, 9}, Case{0.1, 1.0f, 2}}) {
        AudioSource* s = NewSource();
        s->SetClip(Clip("jingle", c.length));
        s->SetPitch(c.pitch);
        s->Play();
        EXPECT_EQ(FramesUntilStopped(*s, 0.25), c.frames) << c.length << " s at pitch " << c.pitch;
        EXPECT_EQ(s->time(), 0.0);
    }
}

TEST_F(Sources, ALoopingClipWrapsRoundAndGameTimeDrivesIt) {
    AudioSource* s = NewSource();
    s->SetClip(Clip("theme", 1.0));
    s->SetLoop(true);
    s->Play();
    // Six of the seven frames move the time: 6 * 0.25 = 1.5 s, which wraps to 0.5 in a clip of 1
    // s.
    for (int i = 0; i < 7; ++i)
        rt.Step(0.25);  // the first frame only starts it
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->time(), 0.5);
    rt.time().timeScale = 0;
    rt.Step(0.25);
    EXPECT_DOUBLE_EQ(s->time(), 0.5) << "a paused game holds its sounds still";
}

TEST_F(Sources, PauseHoldsTheTimeAndStopStartsAgainFromZero) {
    AudioSource* s = NewSource();
    s->SetClip(Clip("theme", 2.0));
    s->Play();
    rt.Step(0.25);
    rt.Step(0.25);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // A frame spent in pause adds nothing. After UnPause() the very next frame counts again,
    // without another starting frame.
    rt.Step(0.25);
    EXPECT_DOUBLE_EQ(s->time(), 0.25);
    s->UnPause();
    rt.Step(0.25);
    EXPECT_DOUBLE_EQ(s->time(), 0.5);
    s->Pause();
    s->Play();  // goes on from where it was held
    rt.Step(0.25);
    EXPECT_DOUBLE_EQ(s->time(), 0.75);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

// The first frame only starts the delay, the second uses 0.25 s of it and the third the rest. The
// sound then enters the mix at time 0 and moves on with the fourth.
TEST_F(Sources, ADelayedPlayCountsAsPlayingAndIsHeardOnlyAfterItsDelay) {
    AudioSource* s = NewSource();
    s->SetClip(Clip("victory", 1.0));
    s->PlayDelayed(0.5);
    EXPECT_TRUE(s->isPlaying());
    rt.Step(0.25);  // started
    rt.Step(0.25);
    EXPECT_TRUE(audio.lastMix().empty());
    rt.Step(0.25);  // the delay is over
    ASSERT_EQ(audio.lastMix().size(), 1u);
    EXPECT_EQ(s->time(), 0);
    rt.Step(0.25);
    EXPECT_DOUBLE_EQ(s->time(), 0.25);
}

// One-shots need no clip on the source. Each is a voice with its own id and its own end, and its
// gain is the source's volume times its own scale: 0.5 * 1 and 0.5 * 0.5.
TEST_F(Sources, OneShotsOverlapTheClipAndKeepTheSourcePlayingUntilTheyEnd) {
    AudioSource* s = NewSource();
    s->SetVolume(0.5f);
    s->PlayOneShot(Clip("click", 0.5));
    s->PlayOneShot(Clip("click", 1.0), 0.5f);
    rt.Step(0.25);
    ASSERT_EQ(audio.lastMix().size(), 2u);
    EXPECT_FLOAT_EQ(audio.lastMix()[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(audio.lastMix()[1].gain, 0.25f);
    EXPECT_NE(audio.lastMix()[0].id, audio.lastMix()[1].id);
    rt.Step(0.25);
    rt.Step(0.25);  // the short one ends
    EXPECT_EQ(audio.lastMix().size(), 1u);
    EXPECT_TRUE(s->isPlaying());
    // The longer one stands at 0.5 s here, so two more frames bring it to its 1 s.
    EXPECT_EQ(FramesUntilStopped(*s, 0.25), 2);
}

TEST_F(Sources, TheMixCarriesMixerLevelsAndARestartIsANewVoice) {
    AudioMixer& mixer = audio.CreateMixer("Main");
    mixer.AddGroup("Master");
    AudioMixerGroup* music = mixer.AddGroup("Master/BGM");
    mixer.ExposeParameter("BGMVolume", *music, 0);
    AudioSource* s = NewSource();
    s->SetClip(Clip("theme", 10));
    s->SetVolume(0.8f);
    s->SetOutputAudioMixerGroup(music);
    s->Play();
    rt.Step(0.1);
    ASSERT_EQ(Backend()->lastMix().size(), 1u);
    EXPECT_FLOAT_EQ(Backend()->lastMix()[0].gain, 0.8f);
    const auto firstId = Backend()->lastMix()[0].id;
    mixer.SetFloat("BGMVolume", -20);
    rt.Step(0.1);
    // The source's volume is multiplied by the group's gain: 0.8 * 0.1 = 0.08.
    EXPECT_NEAR(Backend()->lastMix()[0].gain, 0.08f, 1e-6);
    mixer.SetFloat("BGMVolume", -80);
    rt.Step(0.1);
    // A silenced voice stays in the mix with gain 0, so it keeps its place and can be turned up
    // again.
    EXPECT_EQ(Backend()->lastMix()[0].gain, 0.0f);
    // Play() on a source that is already playing starts it over, and the backend can tell by the
    // new id.
    s->Play();
    rt.Step(0.1);
    EXPECT_NE(Backend()->lastMix()[0].id, firstId);
    // A mixer is created once per name; asking again gives the same object.
    EXPECT_EQ(&audio.CreateMixer("Main"), &mixer);
}

TEST_F(Sources, ThreeDSoundsFadeWithDistanceToTheListener) {
    GameObject* listener = rt.CreateGameObject("Camera");
    audio.SetListener(listener);
    AudioSource* s = NewSource();
    s->transform().SetPosition({8, 0, 0});
    s->SetMinDistance(2);
    s->SetClip(Clip("crash", 5));
    s->Play();
    struct Case {
        float blend, gain;
    };
    // At distance 8 with a minimum distance of 2 the full 3D gain is 2 / 8 = 0.25. The blend mixes
    // it with the flat gain of 1: 0.5 * 1 + 0.5 * 0.25 = 0.625.
    for (const Case c : {Case{0, 1.0f}, Case{1, 0.25f}, Case{0.5f, 0.625f}}) {
        s->SetSpatialBlend(c.blend);
        rt.Step(0.1);
        EXPECT_FLOAT_EQ(audio.lastMix()[0].gain, c.gain) << "blend " << c.blend;
    }
}

TEST_F(Sources, DisabledOrDestroyedSourcesStopAndLeaveTheService) {
    AudioSource* s = NewSource();
    s->SetClip(Clip("theme", 10));
    s->Play();
    EXPECT_EQ(audio.SourceCount(), 1u);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    // Play() on a disabled source is refused with a warning and is not remembered, so it has to be
    // called again after enabling.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rt.log().Contains("cannot play: it is not active and enabled", LogLevel::Warning));
    s->SetEnabled(true);
    s->Play();
    // The source goes away with its object during the next frame, so s must not be used after that
    // step.
    rt.Destroy(&s->gameObject());
    rt.Step(0.1);
    EXPECT_EQ(audio.SourceCount(), 0u);
    // lastMix() belongs to the latest frame, so one more is stepped to see a mix made without the
    // source.
    rt.Step(0.1);
    EXPECT_TRUE(audio.lastMix().empty());

    AudioSource* silent = NewSource("NoClip");
    silent->Play();
    EXPECT_FALSE(silent->isPlaying());
    EXPECT_TRUE(rt.log().Contains("\"NoClip\" has no clip to play", LogLevel::Warning));
}

TEST_F(Sources, ChangingTheClipStopsItAndPlayOnAwakeStartsOnEnable) {
    AudioSource* s = NewSource();
    auto theme = Clip("theme", 10);
    s->SetClip(theme);
    s->Play();
    // Setting the clip it already has must not cut the sound off.
    s->SetClip(theme);
    EXPECT_TRUE(s->isPlaying()) << "the same clip changes nothing";
    s->SetClip(Clip("other", 10));
    EXPECT_FALSE(s->isPlaying());

    GameObject* o = rt.CreateGameObject("Ambience");
    // While the object is inactive, the clip and the flag can be set before the component is
    // enabled. SetActive(true) then starts the sound at once, without a frame.
    o->SetActive(false);
    auto* ambience = o->AddComponent<AudioSource>();
    ambience->SetClip(theme);
    ambience->SetPlayOnAwake(true);
    o->SetActive(true);
    EXPECT_TRUE(ambience->isPlaying());
}

TEST(SourcesWithoutService, KeepTheirPlayStateWithoutTime) {
    Runtime rt;
    auto* s = rt.CreateGameObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::Silent("theme", 0.1));
    s->Play();
    // 1.25 s pass, far more than the clip's 0.1 s, yet nothing advances or ends it.
    for (int i = 0; i < 5; ++i)
        rt.Step(0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

}  // namespace
}  // namespace engine::testing
