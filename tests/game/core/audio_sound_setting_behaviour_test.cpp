/*
 * Checks that SoundSettingBehaviour keeps three things in step for both music and effects: the
 * slider, the mixer level and the button's on/off image. Opening the panel copies the mixer levels
 * to the sliders; from then on a drag or a button press writes to the mixer. The value -80 at the
 * bottom of the slider stands for muted, and a second press brings back the level from before.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "game/core/sound_setting_behaviour.h"
#include "tests/game/core/audio_test_support.h"

namespace vexor::testing {
namespace {

class SoundSettings : public AudioFixture {
protected:
    /// Builds the panel (inactive, so the test can set the mixer first) and answers its behaviour.
    void BuildPanel() {
        panel = rt.CreateGameObject("OptionsPanel");
        // Inactive before the behaviour is added, so that its fields are filled in by the time
        // SetActive(true) enables it.
        panel->SetActive(false);
        settings = panel->AddComponent<SoundSettingBehaviour>();
        settings->buttonON = "button_on";
        settings->buttonOFF = "button_off";
        settings->masterAudioMixer = &mixer;
        // The tuples hold the addresses of the behaviour's pointer fields, so one loop body can
        // build both halves of the panel and store the results there.
        for (auto [slider, image, name] : {std::tuple{&settings->BGMSlider, &settings->BGMButtonImage, "BGM"},
                                           std::tuple{&settings->SFXSlider, &settings->SFXButtonImage, "SFX"}}) {
            *slider = rt.CreateGameObject(std::string(name) + "Slider", panel)->AddComponent<engine::UISlider>();
            (*slider)->SetRange(-80, 0);
            engine::GameObject* button = rt.CreateGameObject(std::string(name) + "Button", panel);
            button->AddComponent<engine::UIButton>();
            *image = button->AddComponent<engine::UIImage>();
        }
    }
    // One half of the panel, so a test can run the same steps on both. `muted` is a pointer
    // because the flag changes while the test runs.
    struct Side {
        engine::UISlider* slider;
        engine::UIImage* image;
        const char* parameter;
        const bool* muted;
    };
    // Call this after BuildPanel: it copies the slider and image pointers that BuildPanel sets.
    std::vector<Side> Sides() {
        return {{settings->BGMSlider, settings->BGMButtonImage, "BGMVolume", &settings->BGMMute},
                {settings->SFXSlider, settings->SFXButtonImage, "SFXVolume", &settings->SFXMute}};
    }
    // The image and the button sit on the same object, so one leads to the other.
    static engine::UIButton& Button(const Side& s) { return *s.image->gameObject().GetComponent<engine::UIButton>(); }

    engine::GameObject* panel = nullptr;
    SoundSettingBehaviour* settings = nullptr;
};

TEST_F(SoundSettings, OpeningThePanelShowsTheMixerLevels) {
    // Set before the panel opens, since it is the opening that reads the levels.
    mixer.SetFloat("BGMVolume", -20);
    mixer.SetFloat("SFXVolume", -80);
    BuildPanel();
    panel->SetActive(true);
    EXPECT_EQ(settings->BGMSlider->value(), -20);
    EXPECT_EQ(settings->SFXSlider->value(), -80);
    EXPECT_EQ(settings->BGMButtonImage->sprite(), "button_on");
    EXPECT_EQ(settings->SFXButtonImage->sprite(), "button_off");
    EXPECT_FALSE(settings->BGMMute);
    EXPECT_TRUE(settings->SFXMute);
    EXPECT_EQ(Level("SFXVolume"), -80);
}

TEST_F(SoundSettings, DraggingToMinus80MutesAndTheButtonRestoresTheEarlierLevel) {
    BuildPanel();
    panel->SetActive(true);
    for (const Side& s : Sides()) {
        ASSERT_TRUE(s.slider->Drag(-30));
        EXPECT_EQ(Level(s.parameter), -30) << s.parameter;
        ASSERT_TRUE(s.slider->Drag(-80));
        EXPECT_EQ(Level(s.parameter), -80) << s.parameter;
        EXPECT_TRUE(*s.muted);
        EXPECT_EQ(s.image->sprite(), "button_off");
        // The level to return to is -30, the last one above the mute value; had the drag to -80
        // replaced it, this press would restore silence.
        ASSERT_TRUE(Button(s).Press());
        EXPECT_FALSE(*s.muted);
        EXPECT_EQ(s.slider->value(), -30) << s.parameter;
        EXPECT_EQ(Level(s.parameter), -30) << s.parameter;
        EXPECT_EQ(s.image->sprite(), "button_on");
    }
}

TEST_F(SoundSettings, TheButtonMutesAndUnmutesOneSettingOnly) {
    BuildPanel();
    panel->SetActive(true);
    settings->BGMSlider->Drag(-12);
    settings->SFXSlider->Drag(-6);
    // Calls the toggle directly, without the button. The effects level has to stay at -6
    // throughout.
    settings->BGMOnOff();
    EXPECT_TRUE(settings->BGMMute);
    EXPECT_EQ(settings->BGMSlider->value(), -80);
    EXPECT_EQ(Level("BGMVolume"), -80);
    EXPECT_EQ(settings->BGMButtonImage->sprite(), "button_off");
    EXPECT_EQ(Level("SFXVolume"), -6);
    EXPECT_FALSE(settings->SFXMute);
    settings->BGMOnOff();
    EXPECT_EQ(Level("BGMVolume"), -12);
    EXPECT_EQ(settings->BGMVolume, -12);
}

TEST_F(SoundSettings, AClosedPanelLeavesTheMixerAlone) {
    BuildPanel();
    panel->SetActive(true);
    panel->SetActive(false);
    // Changing the slider and firing the click event while the panel is closed must not reach the
    // mixer, so both levels keep the 0 they were exposed with.
    settings->BGMSlider->SetValue(-40);
    Button(Sides()[1]).onClick.Invoke();
    EXPECT_EQ(Level("BGMVolume"), 0);
    EXPECT_EQ(Level("SFXVolume"), 0);
}

}  // namespace
}  // namespace vexor::testing
