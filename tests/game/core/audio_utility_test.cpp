/*
 * Checks the one-shot sound effects and the master volume of AudioUtility. CreateSFX makes an
 * object named after its clip, with a source that plays through the mixer group asked for; an
 * AudioManager in the scene watches it and removes it once the clip is over. The tests also take
 * away the manager, the group, the clip or the effect's object to see that the rest still works.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "game/core/audio_manager.h"
#include "game/core/audio_utility.h"
#include "tests/game/core/audio_test_support.h"

namespace vexor::testing {
namespace {

using Groups = AudioUtility::AudioGroups;

class OneShotEffects : public AudioFixture {
protected:
    // Not part of SetUp, because one test needs a scene without a manager.
    void AddManager() {
        manager = rt.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
        manager->audioMixer = &mixer;
    }
    /// Steps until `name` is gone; answers the frames it took (or -1).
    int FramesUntilGone(const char* name, double dt = 0.1) {
        // Stops after 100 frames, 10 s at the default step, so an effect that stays behind gives
        // -1 instead of an endless loop.
        for (int i = 1; i <= 100; ++i) {
            rt.Step(dt);
            if (!rt.Find(name)) return i;
        }
        return -1;
    }
    AudioManager* manager = nullptr;
    std::shared_ptr<const engine::AudioClip> crash = engine::AudioClip::Silent("crash", 0.5);
};

TEST_F(OneShotEffects, AnEffectPlaysAtItsPlaceThroughItsGroupAndGoesWhenDone) {
    AddManager();
    // The arguments after the group are the spatial blend and the minimum distance, as the checks
    // below show.
    engine::GameObject* sfx = AudioUtility::CreateSFX(rt, crash, {1, 2, 3}, Groups::Collision, 1.0f, 4.0f);
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->name(), "SFX_crash");
    EXPECT_EQ(sfx->transform().position(), engine::Vec3(1, 2, 3));
    auto* source = sfx->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->spatialBlend(), 1.0f);
    EXPECT_EQ(source->minDistance(), 4.0f);
    EXPECT_EQ(source->outputAudioMixerGroup(), mixer.FindGroup("Master/SFX/Collision"));
    EXPECT_EQ(manager->WatchedCount(), 1u);
    // 0.5 s of clip at 0.1 s a frame: it stops in the sixth frame, the manager sees it in the next one.
    EXPECT_EQ(FramesUntilGone("SFX_crash"), 7);
    EXPECT_EQ(manager->WatchedCount(), 0u);
}

TEST_F(OneShotEffects, AGroupTheMixerLacksIsWarnedAndTheEffectStillPlays) {
    AddManager();
    engine::GameObject* sfx = AudioUtility::CreateSFX(rt, crash, {}, Groups::HUDObjective, 0, 1);
    EXPECT_TRUE(rt.log().Contains("Didn't find audio group for HUDObjective", engine::LogLevel::Warning));
    EXPECT_EQ(sfx->GetComponent<engine::AudioSource>()->outputAudioMixerGroup(), nullptr);
    EXPECT_TRUE(sfx->GetComponent<engine::AudioSource>()->isPlaying());
    // Without a mixer argument the group is looked up in the mixer of the scene's AudioManager.
    EXPECT_EQ(AudioUtility::GetAudioGroup(rt, Groups::Pickup), mixer.FindGroup("Master/SFX/Pickup"));
    EXPECT_EQ(AudioUtility::GetAudioGroup(rt, Groups::HUDVictory), mixer.FindGroup("Master/SFX/HUDVictory"));
}

TEST_F(OneShotEffects, WithoutAnAudioManagerTheEffectStillGoesAfterItsClip) {
    engine::GameObject* sfx = AudioUtility::CreateSFX(rt, crash, {}, Groups::Pickup, 0, 1);
    ASSERT_NE(sfx, nullptr);
    EXPECT_TRUE(rt.log().Contains("No AudioManager in the scene", engine::LogLevel::Warning));
    // Without a manager the exact frame is left open; the effect just has to be gone within the
    // limit.
    EXPECT_NE(FramesUntilGone("SFX_crash"), -1);
    // With no clip there is nothing to play, so no object is made.
    EXPECT_EQ(AudioUtility::CreateSFX(rt, nullptr, {}, Groups::Pickup, 0, 1), nullptr);
}

TEST_F(OneShotEffects, AnEffectWhoseObjectWentEarlyIsDropped) {
    AddManager();
    engine::GameObject* sfx = AudioUtility::CreateSFX(rt, crash, {}, Groups::Pickup, 0, 1);
    // The manager still has the effect on its list at this point and has to drop it without
    // relying on the object.
    rt.Destroy(sfx);
    rt.Step(0.1);
    rt.Step(0.1);
    EXPECT_EQ(manager->WatchedCount(), 0u);
}

TEST_F(OneShotEffects, MasterVolumeIsTwentyLogTenWithSilenceAtMinus60) {
    AddManager();
    struct Case {
        float value, dB;
    };
    // 20 * log10(0.5) is -6.0206 and 20 * log10(0.1) is -20. Zero and negative values have no
    // usable logarithm and go to the floor of -60. NaN needs care of its own, since it compares
    // false with every number and would slip past a plain "value <= 0".
    for (const Case c :
         {Case{1, 0}, Case{0.5f, -6.0206f}, Case{0.1f, -20}, Case{0, -60}, Case{-2, -60}, Case{std::nanf(""), -60}}) {
        AudioUtility::SetMasterVolume(rt, c.value);
        EXPECT_NEAR(Level("MasterVolume"), c.dB, 1e-3) << c.value;
    }
    AudioUtility::SetMasterVolume(rt, 0);
    // The way back from the floor is 10^(-60 / 20) = 0.001, so silence does not read back as zero.
    EXPECT_NEAR(AudioUtility::GetMasterVolume(rt), 0.001f, 1e-7);
    AudioUtility::SetMasterVolume(rt, 0.25f);
    EXPECT_NEAR(AudioUtility::GetMasterVolume(rt), 0.25f, 1e-6);

    engine::AudioMixer bare("Bare");
    // A mixer that lacks the parameter counts as full volume, with a warning.
    EXPECT_EQ(AudioUtility::GetMasterVolume(rt, &bare), 1.0f);
    EXPECT_TRUE(rt.log().Contains("The mixer has no \"MasterVolume\"", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace vexor::testing
