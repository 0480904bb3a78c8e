/*
 * Builds one small tree of mixer groups for each test and checks how groups are found, how exposed
 * parameters set their levels and how levels turn into gain. Groups are addressed by
 * slash-separated paths and parameters by name. A parameter drives one group, and a group's gain
 * also takes in the levels of its parents.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

class Mixer : public ::testing::Test {
protected:
    // Parents are listed before their children, because AddGroup refuses a path whose parent does
    // not exist yet. Pickups and the second Pickup below HUD are there to catch matching by prefix
    // or by last name alone.
    void SetUp() override {
        for (const char* path : {"Master", "Master/BGM", "Master/SFX", "Master/SFX/Pickup", "Master/SFX/Pickups",
                                 "Master/SFX/HUD", "Master/SFX/HUD/Pickup"})
            ASSERT_NE(mixer.AddGroup(path), nullptr) << path;
        ASSERT_TRUE(mixer.ExposeParameter("MasterVolume", *mixer.FindGroup("Master"), 0));
        ASSERT_TRUE(mixer.ExposeParameter("SFXVolume", *mixer.FindGroup("Master/SFX"), -6));
    }
    std::vector<std::string> Paths(const std::vector<AudioMixerGroup*>& groups) {
        std::vector<std::string> out;
        for (auto* g : groups)
            out.push_back(g->path());
        return out;
    }
    AudioMixer mixer{"Main"};
};

TEST_F(Mixer, GroupsMatchOnWholeNamesInTheOrderTheyWereAdded) {
    EXPECT_THAT(Paths(mixer.FindMatchingGroups("Pickup")), ElementsAre("Master/SFX/Pickup", "Master/SFX/HUD/Pickup"));
    // The names must follow each other directly, so Master/SFX/HUD/Pickup does not match.
    EXPECT_THAT(Paths(mixer.FindMatchingGroups("SFX/Pickup")), ElementsAre("Master/SFX/Pickup"));
    // A name may match anywhere in the path, which brings in the children of HUD as well.
    EXPECT_THAT(Paths(mixer.FindMatchingGroups("HUD")), ElementsAre("Master/SFX/HUD", "Master/SFX/HUD/Pickup"));
    EXPECT_TRUE(mixer.FindMatchingGroups("Pick").empty());
    EXPECT_TRUE(mixer.FindMatchingGroups("").empty());
    EXPECT_EQ(mixer.FindGroup("Master/SFX/Pickup")->name(), "Pickup");
    EXPECT_EQ(mixer.FindGroup("Master/SFX/Pickup")->parent(), mixer.FindGroup("Master/SFX"));
}

TEST_F(Mixer, RefusesGroupsWithoutParentOrTwice) {
    std::string error;
    EXPECT_EQ(mixer.AddGroup("Master/Voice/Radio", &error), nullptr);
    EXPECT_NE(error.find("no parent group \"Master/Voice\""), std::string::npos) << error;
    EXPECT_EQ(mixer.AddGroup("Master/BGM", &error), nullptr);
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    // The doubled slash leaves an empty name in the path.
    EXPECT_EQ(mixer.AddGroup("Master//BGM", &error), nullptr);
    // SFXVolume already drives this group, and a second parameter for it is refused.
    EXPECT_FALSE(mixer.ExposeParameter("Other", *mixer.FindGroup("Master/SFX"), 0, &error));
    EXPECT_NE(error.find("already drives"), std::string::npos) << error;
}

TEST_F(Mixer, UnknownParametersAnswerFalseAndChangeNothing) {
    // A value no call would produce, so a failed GetFloat that wrote to it would show.
    float value = 42;
    EXPECT_FALSE(mixer.GetFloat("BGMVolume", value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(mixer.SetFloat("BGMVolume", -10));
    // NaN needs its own refusal: it compares false with both limits, so clamping by comparison
    // would let it through.
    EXPECT_FALSE(mixer.SetFloat("SFXVolume", std::nanf("")));
    ASSERT_TRUE(mixer.GetFloat("SFXVolume", value));
    EXPECT_EQ(value, -6);
    EXPECT_FALSE(mixer.ClearFloat("BGMVolume"));
}

TEST_F(Mixer, LevelsAreClampedAndClearedBackToTheirStart) {
    float value = 0;
    mixer.SetFloat("SFXVolume", -200);
    mixer.GetFloat("SFXVolume", value);
    EXPECT_EQ(value, AudioMixer::kMinDb);
    mixer.SetFloat("SFXVolume", 50);
    mixer.GetFloat("SFXVolume", value);
    EXPECT_EQ(value, AudioMixer::kMaxDb);
    mixer.ClearFloat("SFXVolume");
    mixer.GetFloat("SFXVolume", value);
    // Clearing returns to the -6 given when the parameter was exposed, not to 0.
    EXPECT_EQ(value, -6);
}

TEST_F(Mixer, AGroupIsHeardThroughItsParentsAndMinus80IsSilence) {
    mixer.SetFloat("MasterVolume", -20);
    mixer.SetFloat("SFXVolume", 0);
    // Decibels add up along the path: -20 + 0 gives 10^(-20/20) = 0.1, and below -20 + -20 = -40
    // gives 0.01.
    EXPECT_NEAR(AudioMixer::Gain(mixer.FindGroup("Master/SFX/Pickup")), 0.1f, 1e-6);
    mixer.SetFloat("SFXVolume", -20);
    EXPECT_NEAR(AudioMixer::Gain(mixer.FindGroup("Master/SFX/Pickup")), 0.01f, 1e-6);
    EXPECT_NEAR(AudioMixer::Gain(mixer.FindGroup("Master/BGM")), 0.1f, 1e-6);
    mixer.SetFloat("MasterVolume", 0);
    mixer.SetFloat("SFXVolume", -80);
    // The formula alone would give 0.0001 at -80, but the lowest level counts as exact silence. A
    // sound without a group plays at full gain.
    EXPECT_EQ(AudioMixer::Gain(mixer.FindGroup("Master/SFX/Pickup")), 0.0f);
    EXPECT_EQ(AudioMixer::Gain(nullptr), 1.0f);
    // The logarithm of 0 is minus infinity, so the result is held at the lowest level.
    EXPECT_EQ(LinearToDb(0), AudioMixer::kMinDb);
    EXPECT_NEAR(LinearToDb(0.001f), -60.0f, 1e-4);
}

}  // namespace
}  // namespace engine::testing
