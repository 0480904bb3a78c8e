/*
 * Common ground for the audio tests: it pairs a runtime and a mixer made for one test with the
 * notification center, a single instance that outlives them. SetUp and TearDown therefore both
 * empty the center, and derived fixtures that override SetUp have to call this one.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/runtime.h"
#include "game/core/dv_notification_center.h"

namespace vexor::testing {

/// A fresh runtime with the null audio back end, a mixer laid out as the game's, and a clean bus.
class AudioFixture : public ::testing::Test {
protected:
    // Parents are added before their children. "HUDObjective" is left out, and a test of the
    // one-shot effects relies on that gap.
    AudioFixture() {
        mixer.AddGroup("Master");
        mixer.AddGroup("Master/BGM");
        mixer.AddGroup("Master/SFX");
        for (const char* g : {"Collision", "Pickup", "HUDVictory"})
            mixer.AddGroup(std::string("Master/SFX/") + g);
        mixer.ExposeParameter("MasterVolume", *mixer.FindGroup("Master"), 0);
        mixer.ExposeParameter("BGMVolume", *mixer.FindGroup("Master/BGM"), 0);
        mixer.ExposeParameter("SFXVolume", *mixer.FindGroup("Master/SFX"), 0);
    }
    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        // The log belongs to `rt`, which is destroyed with the fixture, so the center must let go
        // of it.
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    float Level(const char* parameter) const {
        // A value no test expects, so a failed read cannot pass for a real level.
        float value = 999;
        EXPECT_TRUE(mixer.GetFloat(parameter, value)) << parameter;
        return value;
    }

    engine::Runtime rt;
    engine::Audio& audio = rt.AddService<engine::Audio>(rt);
    engine::AudioMixer& mixer = audio.CreateMixer("Master");
};

}  // namespace vexor::testing
